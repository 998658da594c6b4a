#pragma once

#include "conversion/app_state.h"

// What Go does with a queue of recordings loaded (`state.queue`): checks
// each recording and its tape image as a single run checks its fields,
// skipping the ones that fail and the later of two that would make the same
// tape image; asks once whether to replace the tape images that exist;
// then runs a converter for each recording, as many at once as
// ConvertersAtOnce allows, each exactly as a single run. The pane holds the
// report head once, then each recording's report in the queue's order, the
// first unfinished one's output as it arrives, each followed by its result
// line, and ends with a summary line. One notice closes it: "Done!" when
// every tape image was written, else how many were; none when the user
// quit. `selection` is the Type list's current row, for every recording.
void QueueRequest(AppState& state, int selection);

// Whether QueueRequest is at work.
bool QueueInProgress();

// The user chose to stop, from a message handled while the queue runs:
// every converter still running ends as a stopped single run does, and no
// more start. Nothing when no queue runs.
void StopQueue();

// Called every so often while the queue runs: for each running converter
// as for a single run (WatchDestination), the first file seen at its tape
// image's name, where nothing was before, is the one a stop may delete.
void WatchQueueDestinations();

// The session ends (logoff, shutdown) while the queue runs: stops it and
// does each stopped run's clean-up at once, before the system ends the
// program. False, and nothing done, when no queue runs.
bool EndQueueForSessionEnd();
