#pragma once

#include <windows.h>

#include <string>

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

// Go was pressed: what the last request noted (a quit, a converter not
// started) is forgotten.
void BeginRequest();

// A single run's converter has started: the dialog takes its look for the
// run, in which Go is Stop and Quit asks first. Ended: the bar and the
// pointer back, if it had started.
void ShowConverterRunning();
void ShowConverterEnded();

// What the runner told the user went wrong in the run in progress; whether
// the last run's converter could not be started at all.
void NoteRunnerFailure(RunnerFailure failure);
bool ConverterNotStarted();

// The one way a notice of the dialog's shows (ShowRequestNotice takes the
// program's own texts to it): in UTF-16, so that a name of the user's that
// the ANSI code page lacks shows as it is.
void ShowRequestNotice(const std::wstring& message, NoticeKind kind);
