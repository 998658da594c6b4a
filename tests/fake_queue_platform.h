#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "conversion/queue_platform.h"

// How the converter of one queue entry behaves.
struct FakeRun {
    std::string output = "converted\r\n";
    unsigned long exitCode = 0;
    bool writesTape = true;   // its tape image appears as it starts
    bool startFails = false;  // StartQueuedConverter fails with `failure`
    bool runFails = false;    // it ends with no output, failing with `failure`
    bool endedByItself = false;  // a stop finds it ended, its end not yet told
    RunnerFailure failure = RunnerFailure::NotStarted;
};

struct FakeQueuePlatform {
    int atOnce = 2;
    ReplaceAnswer answer = ReplaceAnswer::Yes;
    std::map<int, FakeRun> runs;  // by entry; any other runs as FakeRun()
    // The entries in the order their converters end; one that has not
    // started yet, or has ended, is passed over. The oldest running ends
    // once the list has none that runs.
    std::vector<int> endOrder;
    // Done while WaitForQueuedConverter waits, with how many waits came before.
    std::function<void(int)> duringWait;
    // Folders, upper-case with their last separator, known by another's name.
    std::map<std::wstring, std::wstring> sameFolders;
    std::set<std::string> folders;  // names that are folders
    int folderLooks = 0;            // calls of FolderKey

    // What the request did.
    std::vector<std::string> questions;
    std::vector<std::string> commandLines;  // of the converters started, in order
    std::vector<int> running;               // entries started and not yet ended
    std::vector<int> runningAtWait;         // how many ran at each wait
    std::vector<int> progress;              // each ended count shown
    int progressTotal = -1;
    bool queueShown = false;   // between ShowQueueStarted and ShowQueueEnded
    bool stopAsked = false;    // StopQueuedConverter was called
    int followed = -1;         // the entry whose output the pane follows
    int messagesHandled = 0;   // calls of HandleWindowMessages
    std::size_t longestAppend = 0;  // the longest text AppendLogText was given
    // Steps that hold the window (a text into the pane, a run's end) since
    // HandleWindowMessages, and the most of them in a row.
    int stepsSinceMessages = 0;
    int longestStretch = 0;
    unsigned long long clock = 100;  // the last write time a fake tape image gets
};

// The one fake the queue's seam talks to; reset it for every test, with
// ResetFake() for the request's seam.
FakeQueuePlatform& FakeQueue();
void ResetFakeQueue();
