#pragma once

// The ways the shell hands the program recordings: a drop on its window,
// and a command line from "Open with", a drop on its icon, "Send to" or a
// shortcut.

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "app/open/start_arguments.h"
#include "conversion/app_state.h"

// Names given at once: one file is taken as a picked source is. Otherwise
// every file named and the recordings directly in each folder named, in
// Explorer's order and each once: a single one is taken as a picked source,
// two or more are loaded as the queue. Folders holding no recording, and
// nothing else: a notice naming the folder, and nothing changes.
void TakeNames(HWND dialog, AppState& state, const std::vector<std::wstring>& names);

// The files and folders dropped, as TakeNames. The caller ends the drop.
void TakeDroppedFiles(HWND dialog, AppState& state, HDROP drop);

// At start: a source and destination named are taken as picked ones are;
// any other names as dropped ones.
void TakeStartArguments(HWND dialog, AppState& state, const StartArguments& named);

// Whether the name leads to a folder.
bool IsFolder(const wchar_t* name);
