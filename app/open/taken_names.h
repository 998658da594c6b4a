#pragma once

// A source or destination the user named some other way than typing it.

#include <windows.h>

#include <cstddef>

#include "conversion/app_state.h"

// A source named by the user, picked, dropped or given on the command line,
// in UTF-16 with its extension's offset in UTF-16 units, as the file dialog
// reports it: fills the Source field, proposes the destination and sets the
// temporary file's path; a queue loaded is left, and the list of
// recordings is emptied, a single run's row too. A name the converter
// cannot receive exactly is refused with its notice, and nothing changes.
// True if taken.
bool TakeSource(HWND dialog, AppState& state, const wchar_t* source, std::size_t extensionOffset);

// The same for a destination: fills the Destination field alone.
bool TakeDestination(HWND dialog, AppState& state, const wchar_t* destination);
