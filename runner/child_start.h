#pragma once

// Inside the runner: a run's pipes and its child, started hidden in a job of
// its own.

#include "runner/child_run.h"

// What a stop ends the run's processes with; it spells "STOP". Whether the
// run was cut short is never read from it: a converter may end with any code.
constexpr UINT kStopExitCode = 0x53544F50;

// Makes the run's two pipes: our ends go to its reader, the child's stay in
// the run until the child has them.
bool MakePipes(ChildRun& run);

// Starts `commandLine` on the run's pipes; false if it did not start, and
// then nothing of it runs.
bool StartChild(ChildRun& run, char* commandLine);
