#pragma once

#include "conversion/recording_queue.h"
#include "conversion/text_area.h"

// The only values kept from one message to the next; never saved.
struct AppState {
    int loaderIndex = 0;                  // row of LoaderTable chosen at the last Go
    char tempFilePath[kDerivedPathSize] = "";  // derived from the last source picked
    RecordingQueue queue;                 // two or more recordings loaded at once
};
