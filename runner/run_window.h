#pragma once

// What the runner asks of the window while children run. The program answers
// for its main dialog; the runner's tests and benches have their own answers.

#include <windows.h>

#include <cstddef>

#include "runner/console_runner.h"

// For a caller that waits (runner/run_console_app.cpp) only: the child of
// RunConsoleApp has started, and the runner waits for it from now on.
void ChildStarted();

// For a caller that waits only: handles `message` if it is one for the
// dialog's keyboard interface (IsDialogMessage: Tab, mnemonics); false
// leaves it to TranslateMessage and DispatchMessage.
bool TakeDialogMessage(MSG& message);

// `app` has ended: its output and every process of it. Called once per run,
// from the runner's window (its timer or a reader's wake), in whatever
// message loop runs on the thread; the run is the callee's to finish
// (FinishChildRun) now or later. WaitForEndedRun returns it too until then.
void ChildRunEnded(ChildRun* app);

// The output so far of the run started with `context`: the first `filled`
// bytes of `captured`, which stay where they are until the run is finished.
// Called from whatever message loop runs on the thread, on the runner's
// timer, with at most a slice more each time, until the run has ended.
// Returns how much of it the window has taken, at most `filled`: the next
// call offers the rest again, so that a window that takes a piece at a time
// catches up with a run that has since gone quiet.
std::size_t ShowRunOutput(void* context, const char* captured, std::size_t filled);
