#pragma once

// The runner's message-only window, made with the first run and kept for
// the thread's life, and its one timer that shows what is new of each run's
// output and tells of each run's end. Inside the runner only.

#include <windows.h>

// What a run's reader posts to the window when its output, its child or the
// reader itself has ended, or output comes that the window waits for: it
// only wakes the thread's loop.
constexpr UINT kWakeMessage = WM_APP;

// Makes the window if there is none; false if it cannot be made.
bool MakeRunsWindow();

HWND RunsWindow();

// Sets the timer to what the runs need now: the batch interval while output
// trickles in, the shortest while more than a slice waits or an end is
// awaited, none while no run is in progress or all output has been taken.
void SetShowInterval();
