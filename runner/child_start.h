#pragma once

// Inside the runner: a run's pipes and its child, started hidden in a job of
// its own, off the window's thread.

#include "runner/child_run.h"

// What a stop ends the run's processes with; it spells "STOP". Whether the
// run was cut short is never read from it: a converter may end with any code.
constexpr UINT kStopExitCode = 0x53544F50;

// The start of a run (a ChildRun), on its reader's thread before it reads
// (OutputReader's `startChild`): makes the run's pipes, our ends for its
// reader, and starts its command line on them; false if it did not start,
// and then nothing of it runs and `startFailure` says why. Settles the
// start either way, a stop asked meanwhile having ended the child first.
bool StartRunChild(void* run);
