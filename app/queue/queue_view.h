#pragma once

// The window while two or more recordings are loaded for one Go.

#include <windows.h>

#include <string>
#include <vector>

#include "conversion/app_state.h"

// Loads the recordings, in their order, as the queue, each tape image
// beside its recording, and shows it; `note`, if any, below the list.
void LoadQueue(HWND dialog, AppState& state, std::vector<std::wstring> recordings,
               const std::wstring& note);

// The Source field says how many recordings are loaded and how to go back to
// one, the Destination where their tape images go (only its "..." changes
// that), both read-only, and the log pane lists each with the tape image it
// will make, behind the report head, and the queue's note below them.
void ShowQueue(HWND dialog, const RecordingQueue& queue);

// Back to a single source: the queue emptied, both fields the user's to type
// in again, the Destination empty, the pane the head alone. Nothing while no queue is loaded.
void LeaveQueue(HWND dialog, AppState& state);

// The Destination's "..." while a queue is loaded: the folder the tape images
// go into. Cancelling changes nothing.
void PickImageFolder(HWND dialog, AppState& state);
