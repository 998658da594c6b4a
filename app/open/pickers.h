#pragma once

#include <windows.h>

#include "conversion/app_state.h"

// The source "..." button: picks the sample file, proposes the destination
// and sets the temporary file's path; several files chosen are taken as
// dropped ones. Cancelling changes nothing.
void PickSource(HWND dialog, AppState& state);

// The destination "..." button: picks the tape image alone.
void PickDestination(HWND dialog, AppState& state);
