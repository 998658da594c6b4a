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

// Runs the converter with its input closed; returns its output, or nullptr
// after a failure that the runner has already shown its notice for.
char* RunConverter(char* commandLine);

// Releases what RunConverter returned.
void ReleaseConverterOutput(char* output);

// A file as it stands at one moment; last-write time and size in the
// platform's own units, both 0 when there is no such file (a folder of that
// name counts as none).
struct FileStamp {
    bool exists = false;
    unsigned long long lastWrite = 0;
    unsigned long long size = 0;
};

// Looks at `path` as the converter resolves it: a relative path from the
// current directory, which the converter inherits.
FileStamp StampFile(const char* path);
