#pragma once

// Inside the queue: what Go looks at before any converter starts, and what
// a start looks at again. Each works on the one queue (conversion/queue_model.h).

#include "conversion/app_state.h"
#include "conversion/path_field.h"
#include "conversion/queue_model.h"

// Every check of a single run, then those a queue adds: the recording is
// still a file, and of two recordings that would make the same tape image
// (one folder, however named, and one name but for case), the later is
// skipped, so that no two runs write one file. A recording that is skipped
// anyway makes none. Each folder as spelled is looked at once: a queue's
// recordings mostly share a few.
void CheckRecordings();

// What stands at the recording's tape image at Go, and a file there watched
// from then on (run.watch) until its run begins or it is left alone
// (EndRun): only the name's history tells a file made anew there from the
// one agreed to, where the new file takes the old one's index and its
// creation time follows every write.
void LookAtGo(Recording& recording);

// One question for all the tape images that exist, or may: Yes replaces
// them, No skips their recordings, Cancel starts nothing. False for Cancel.
bool AskAboutExistingImages();

// Each tape image is looked at again as its converter is about to start:
// one there now that was not at Go, or a file other than the one the user
// agreed to replace, is another program's and never replaced. A file whose
// identity is unknown is the one agreed to while it is as it was.
bool StillAsAtGo(const Recording& recording);

// A single run asks before it replaces what its destination names, as a
// queue does, but not again for a name the user agreed to in the save picker.
bool MayReplaceDestination(const AppState& state, const PathField& destination);
