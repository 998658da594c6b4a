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

// What the runner told the user went wrong in the run in progress; whether
// the last run's converter, or one of the last queue's, could not be started
// at all.
void NoteRunnerFailure(RunnerFailure failure);
bool ConverterNotStarted();

// A notice as ShowRequestNotice shows it, for a text that names the user's
// files: in UTF-16, so that a name the ANSI code page lacks shows as it is.
void ShowRequestNotice(const wchar_t* message, NoticeKind kind);
