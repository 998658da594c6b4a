#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "conversion/app_state.h"
#include "conversion/queue_platform.h"
#include "conversion/run_verdict.h"

// A tape image of a header and no block, as the fixture converter writes.
inline TapeImageSummary HeaderOnlyImage()
{
    TapeImageSummary image;
    image.verdict = TapeVerdict::Read;
    return image;
}

// How the converter of one queue entry behaves.
struct FakeRun {
    std::string output = "converted\r\n";
    unsigned long exitCode = 0;
    bool writesTape = true;   // its tape image appears as it starts
    // What that image holds.
    TapeImageSummary image = HeaderOnlyImage();
    bool imageReadable = true;
    bool startFails = false;  // StartQueuedConverter fails with `failure`
    bool startFailsOnItsWay = false;  // it starts; the run ends unstarted with `failure`
    bool runFails = false;    // it ends with no output, failing with `failure`
    bool endedByItself = false;  // a stop finds it ended, its end not yet told
    RunnerFailure failure = RunnerFailure::NotStarted;
};

// Stands in for the window's loop: the starts it was asked for, one a turn,
// before any end; then the next end. Every run ends as FakeRun says.
struct FakeQueuePlatform {
    int atOnce = 2;
    ReplaceAnswer answer = ReplaceAnswer::Yes;
    bool agreesToReplace = true;  // a single run's answer
    std::map<int, FakeRun> runs;  // by entry; any other runs as FakeRun()
    // The entries in the order their converters end; one that has not
    // started yet, or has ended, is passed over. The oldest running ends
    // once the list has none that runs.
    std::vector<int> endOrder;
    // Done before each end, with how many ends came before.
    std::function<void(int)> beforeEnd;
    // Folders, upper-case with their last separator, known by another's name.
    std::map<std::wstring, std::wstring> sameFolders;
    std::set<std::string> folders;  // names that are folders
    int folderLooks = 0;            // calls of FolderKey

    // What the request did.
    std::vector<std::string> questions;  // the queue's and the single run's
    std::vector<std::string> commandLines;  // of the converters started, in order
    std::vector<int> running;               // entries started and not yet ended
    std::vector<int> runningAtEnd;          // how many ran at each end
    std::vector<int> progress;              // each ended count shown
    int progressTotal = -1;
    bool queueShown = false;   // between ShowQueueStarted and ShowQueueEnded
    int endedByThemselves = -1;  // as ShowQueueEnded showed it
    bool stopAsked = false;    // StopQueuedConverter was called
    bool startsWanted = false; // StartConvertersSoon since the last StartNextConverter
    int runsEndedTold = 0;     // calls of QueueRunsEnded
    int rowsShown = 0;         // calls of ShowQueueRowsChanged
    int bestLoaderShown = -1;  // the row ShowBestLoader was given
    std::vector<int> rowsChanged;  // each row ShowRowChanged was given
    unsigned long long clock = 100;  // the last write time a fake tape image gets
    // A single run's converter behaves as the request's fake says
    // (DriveSingleRun), not as `runs` does.
    bool single = false;
    // Converters started where nothing was at their tape image's name and
    // no watch was on it.
    int startsUnwatched = 0;
    int singleRunsStarted = 0;   // calls of ShowSingleRunStarted
    int singleRunsEnded = 0;     // calls of ShowSingleRunEnded
};

// The one fake the queue's seam talks to; reset it for every test, with
// ResetFake() for the request's seam.
FakeQueuePlatform& FakeQueue();
void ResetFakeQueue();

// Go with the queue loaded in `state`, then the window's loop until the
// queue has ended (FinishQueue) or nothing more can happen.
void DriveQueue(AppState& state, int selection);
// The same loop for a queue Go has started some other way: a single
// recording with "Every loader".
void DriveStartedQueue();

// Go with a single recording in the fields, then the window's loop until its
// run has ended: the converter runs as the request's fake (Fake()) says,
// calling its `duringRun` once it has started, and the runner's notices are
// recorded as failure notices that start with "runner: ".
FieldToFix DriveSingleRun(AppState& state, const PathField& source,
                          const PathField& destination, int selection);
