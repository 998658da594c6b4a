#pragma once

#include <windows.h>

// The progress bar in the dialog (IDC_PROGRESS) and the taskbar button's
// progress, where the system offers one: both show the same.

// Work goes on, of no known length: a single run.
void ShowWorkGoingOn(HWND dialog);

// `done` of `total` have ended.
void ShowWorkDone(HWND dialog, int done, int total);

// Nothing runs any more. The bar stays where a queue left it and is emptied
// after a single run; the taskbar button shows no progress.
void ShowWorkEnded(HWND dialog);
