#pragma once

// What the conversion request needs of the main window, the runner and the
// file system. The program implements these on the real dialog; the tests
// record them.

#include "runner/console_runner.h"

enum class NoticeKind {
    Failure,     // caption "Error", warning icon
    Completion,  // caption "Information", information icon
};

// A notice owned by the main dialog.
void ShowRequestNotice(const char* message, NoticeKind kind);

// Replaces the whole text of the log pane.
void ReplaceLogText(const char* text);

// The pane holds the start of `text`: what ReplaceLogText put there and the
// converter's output shown behind it as it arrived. Adds the rest, so that
// the pane holds `text` whole.
void FinishLogText(const char* text);

// Runs the converter with its input closed, showing its output behind the
// log pane's text as it arrives, until it has ended or the user stopped it.
ConsoleRun RunConverter(char* commandLine);

// Releases the output RunConverter returned.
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
// current directory, which the converter inherits; a symbolic link to the
// file it leads to.
FileStamp StampFile(const char* path);

// Whether both names lead to one existing file, as the file system judges
// it: by volume and file identity, so that other spellings, short names and
// links count too. A name that leads to no file is no other's.
bool SameExistingFile(const char* source, const char* destination);

// Whether `value`, a byte, starts a two-byte character in the ANSI code page.
bool IsLeadByte(char value);

// Deletes the file; false if it is still there.
bool RemoveFile(const char* path);

// The user stopped the run to quit: the request cleans up after it and
// leaves without a notice.
bool QuittingAfterRun();
