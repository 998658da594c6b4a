#pragma once

// Holds the runner's calls of CreateProcessA until let go, so that a test
// can act while starts are on their way: only the runner's tests link this
// in; see held_process_starts.cpp.

#include <windows.h>

// From now on each CreateProcessA waits, before it goes on to the system's,
// until LetStartsGo, or 10 s at most.
void HoldStarts();

// Lets every held start go on, and the ones after it at once.
void LetStartsGo();

// How many CreateProcessA calls wait now.
LONG HeldStarts();
