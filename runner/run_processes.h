#pragma once

// Inside the runner: the processes of a run, as a stop ends them and the end
// rules watch them. With a job they are every process the job lists; without
// one (the front-end's own job takes no other), the child and what it
// started, found by their parents' ids when the run is ended and held from
// then on, so that their ids stay theirs.

#include "runner/child_run.h"

// Ends the child and everything in its job; without a job the child and
// every descendant of it that lives. True if any of them still lived.
bool EndChild(ChildRun& run);

// Whether any process of the run still lives: of its job, or without one
// the child and the descendants EndChild found.
bool StillRuns(ChildRun& run);
