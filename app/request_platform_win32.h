#pragma once

#include <windows.h>

#include <cstddef>

#include "runner/runner_notice.h"
#include "conversion/request_platform.h"
#include "runner/console_runner.h"

// The dialog that owns the conversion request's notices and log pane.
void SetRequestWindow(HWND dialog);
HWND RequestWindow();

// True while the converter runs, or a queue's converters: Go is then Stop,
// and Quit asks first.
bool ConverterRunning();

// A queue starts (true) or has ended (false); while it runs, the dialog is in
// the look of a run whether a converter runs at the moment or not.
void ShowQueueRunning(bool running);

// The user chose to stop the run and quit: the request leaves without a
// notice, and the dialog ends once it has.
void QuitAfterRun();

// The converter has started: the dialog takes its look for the run, in
// which Go is Stop and Quit asks first.
void ShowConverterRunning();

// The converter's output so far, the first `filled` bytes of `captured`:
// what the pane has not shown yet goes behind its text, `most` bytes of it
// at a time. Returns how far the pane has taken the output; all of it once
// the output's zero byte has come, as nothing after it is shown.
std::size_t ShowLiveOutput(const char* captured, std::size_t filled,
                           std::size_t most = kCaptureLimit);

// An open file as it stands, with the identity the file system gives it;
// Other for a folder or a handle that cannot be described.
FileStamp DescribeOpenFile(HANDLE file);

// A final name can be as long as any name the system takes, and is not cut.
constexpr DWORD kLongestFinalName = 32768;

// Whether two open files resolve to one name, as the file system compares
// names (case aside): how the same file is known where the file system gives
// no identity. A name so resolved sees through links and short names, but
// not that two hard links are one file.
bool SameFinalName(HANDLE one, HANDLE other);

// What the runner told the user went wrong in the run in progress; whether
// the last run's converter could not be started at all.
void NoteRunnerFailure(RunnerFailure failure);
bool ConverterNotStarted();

// A notice as ShowRequestNotice shows it, for a text that names the user's
// files: in UTF-16, so that a name the ANSI code page lacks shows as it is.
void ShowRequestNotice(const wchar_t* message, NoticeKind kind);
