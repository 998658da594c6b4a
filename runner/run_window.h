#pragma once

// What the runner asks of the window while a child runs. The program answers
// for its main dialog; the runner's tests and benches have their own answers.

#include <windows.h>

#include <cstddef>

// The child has started, and the runner waits for it from now on.
void ChildStarted();

// Handles `message` if it is one for the dialog's keyboard interface
// (IsDialogMessage: Tab, mnemonics); false leaves it to TranslateMessage and
// DispatchMessage.
bool TakeDialogMessage(MSG& message);

// The child's output so far: the first `filled` bytes of `captured`, which
// stay where they are for the rest of the run. Called from whatever message
// loop runs on the thread, once a batch interval while output arrives, or
// again at once with the next slice of a large piece; what the output ends
// with is the caller's of RunConsoleApp to show.
void ShowRunOutput(const char* captured, std::size_t filled);
