#pragma once

// The names in the Source and Destination fields, and who gave them. A
// source proposes its tape image's name and the temporary file's path,
// whether it was picked, dropped, named on the command line or typed; a
// typed one does so only while the Destination holds no name of the user's.

#include <windows.h>

#include <cstddef>

#include "conversion/app_state.h"

// A source taken from a pick, a drop or the command line: `path` as the
// converter will receive it, the same in UTF-16 and its extension's offset
// in UTF-16 units. The Source field gets it and the Destination field the
// name derived from it, whatever either held.
void ShowTakenSource(HWND dialog, AppState& state, const char* path, const wchar_t* source,
                     std::size_t extensionOffset);

// A destination taken from a pick or the command line: the user's own, as
// if typed.
void ShowTakenDestination(HWND dialog, AppState& state, const char* path);

// The text of the Source or Destination field (`id`) has changed; what the
// user typed or pasted, unless the program was putting its own there.
void OnFieldEdited(HWND dialog, AppState& state, int id);
