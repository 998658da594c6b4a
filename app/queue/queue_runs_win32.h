#pragma once

// The queue's converters on the runner: each run's context names its entry.

#include "runner/console_runner.h"

// Whether a run's context (ShowRunOutput) is the one of the run whose
// report the pane shows now (FollowRecording).
bool IsFollowedRun(void* context);

// A queue's run has ended (ChildRunEnded): it is finished and its
// recording judged.
void EndQueuedRun(ChildRun* app);

// The pane shows entry `entry`'s report from now on: a running one's
// output is offered to it anew from its start; -1: none.
void FollowRecording(int entry);
