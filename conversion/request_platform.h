#pragma once

// What the conversion request needs of the main window and of the runner.
// The program implements these on the real dialog; the tests record them.

enum class NoticeKind {
    Failure,     // caption "Error", warning icon
    Completion,  // caption "Information", information icon
};

// A notice owned by the main dialog.
void ShowRequestNotice(const char* message, NoticeKind kind);

// Replaces the whole text of the log pane.
void ReplaceLogText(const char* text);

// Runs the converter with its input closed; returns its output or nullptr.
char* RunConverter(char* commandLine);

// Releases what RunConverter returned.
void ReleaseConverterOutput(char* output);
