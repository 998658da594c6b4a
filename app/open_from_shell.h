#pragma once

// The ways the shell hands the program a recording: a drop on its window,
// and a command line from "Open with", a drop on its icon, "Send to" or a
// shortcut.

#include <windows.h>
#include <shellapi.h>

#include "app/start_arguments.h"
#include "conversion/app_state.h"

// One dropped file is taken as a picked source is. Several, or a folder: a
// notice, and nothing changes. The caller ends the drop.
void TakeDroppedFiles(HWND dialog, AppState& state, HDROP drop);

// At start: the source named is taken as a dropped file is, then a
// destination named too as a picked one is; more than two names: the usage.
void TakeStartArguments(HWND dialog, AppState& state, const StartArguments& named);
