#pragma once

#include <windows.h>

// The dialog while the converter runs: every control but Go, which reads
// "&Stop", Quit and the list of recordings is disabled, and the log pane is
// read-only (it can still be scrolled, selected and copied from).
void EnterRunLook(HWND dialog);

// Everything as it was before EnterRunLook; nothing if it was not entered.
// The focus is the caller's to give back.
void LeaveRunLook(HWND dialog);
