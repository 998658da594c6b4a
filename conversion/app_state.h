#pragma once

#include "conversion/recording_queue.h"
#include "conversion/text_area.h"

// The only values kept from one message to the next; never saved.
struct AppState {
    int loaderIndex = 0;                  // Type list row chosen at the last Go: a row of
                                          // LoaderTable, or kEveryLoaderRow
    char tempFilePath[kDerivedPathSize] = "";  // derived from the last source taken or typed;
                                               // empty for a typed one beside a destination
                                               // the user named
    bool sourceTyped = false;        // the Source field holds what the user typed there
    bool destinationChosen = false;  // the Destination holds the user's own name, typed or
                                     // picked: no longer derived from the source, nor empty
    bool replaceAgreed = false;      // the user agreed to replace the file the Destination
                                     // names in the save picker's own prompt, and the field
                                     // has not changed since
    RecordingQueue queue;            // two or more recordings loaded at once
};
