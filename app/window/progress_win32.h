#pragma once

#include <windows.h>

// The progress bar in the dialog (IDC_PROGRESS) and the taskbar button's
// progress, where the system offers one: both show the same.

// Work goes on, of no known length: a single run. The bar shows a block
// that moves along it, a step at each StepWorkGoingOn.
void ShowWorkGoingOn(HWND dialog);

// Moves the block a step, if the bar shows one; every 100 ms or so while
// work goes on.
void StepWorkGoingOn(HWND dialog);

// `done` of `total` have ended.
void ShowWorkDone(HWND dialog, int done, int total);

// Nothing runs any more. The bar keeps what a queue left in it, and is
// hidden after a single run; the taskbar button shows no progress.
void ShowWorkEnded(HWND dialog);

// Nothing to show, at the start and once a queue's result is left: the bar
// hidden and empty, rather than an empty frame that looks like a field.
void ShowNoWork(HWND dialog);
