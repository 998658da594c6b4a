#pragma once

// Inside the queue: "Every loader", each recording tried once with each
// loader, on the one queue (conversion/queue_model.h). Its tries run as the
// queue's recordings; the scheduler tells of each try's end.

#include "conversion/queue_model.h"

// Each checked recording becomes one try per loader, each writing a tape
// image of its own beside the recording's, under a name nothing stands at.
// A recording that was skipped has no tries.
void ExpandIntoTries();

// One of the recording's tries has ended, been skipped or never started:
// once all have, the best image is put in place (SettleGroup).
void TryEnded(int groupIndex);

// What a try made and nobody replaced goes, as after a stop: only the file
// first seen at its name, or left there at its end, and nothing once the
// name has left since the try began.
void RemoveTryImage(const Recording& attempt);
