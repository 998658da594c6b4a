#pragma once

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "conversion/request_platform.h"

// What the conversion request did to the window and the runner, in order.
struct RequestEvent {
    enum Kind {
        FailureNotice, CompletionNotice, Run, Release, Stamp, Remove, Stop, Summarise, Put
    } kind;
    std::string text;

    bool operator==(const RequestEvent& other) const
    {
        return kind == other.kind && text == other.text;
    }
};

// Kind and text, so that a failing comparison shows what happened.
inline void PrintTo(const RequestEvent& event, std::ostream* out)
{
    *out << "{" << static_cast<int>(event.kind) << ", \"" << event.text << "\"}";
}

struct FakeRequestPlatform {
    std::vector<RequestEvent> events;
    // A single run's converter (DriveSingleRun, tests/fake_queue_platform.h):
    bool runnerFails = false;       // it ends with no output, its output not read
    std::string converterOutput;    // what it prints otherwise
    unsigned long exitCode = 0;     // and the exit code it ends with
    bool stopped = false;           // the user stopped the run
    bool notEnded = false;          // ... and the converter could not be ended
    bool quitting = false;          // ... to quit
    int outputsHeld = 0;            // returned and not yet released
    // StampFile gives `before` until the converter has run, `after` from
    // then on: unless a test says otherwise, the run writes a new file.
    FileStamp before;
    FileStamp after = {FileLook::File, 1, 10, 7, 42};
    bool converterRan = false;
    // RemoveStampedFile deletes `after` if it bears the stamp's identity and
    // is still there.
    bool stampedFileThere = true;
    FileStamp removedStamp;         // the stamp it was given
    std::function<void()> duringRun;  // done while it runs
    bool converterRunning = true;   // a stop finds it running
    bool sameFile = false;          // what SameExistingFile says of any two names
    bool doubleByte = false;        // IsLeadByte as in code page 932, else as in 1252
    bool utf8 = false;              // AnsiIsUtf8

    // With `filesByName`, the stamps and the deletions of files go by name
    // in `files` instead of `before` and `after`, and two names are the same
    // file when they are the same name of a file there.
    bool filesByName = false;
    std::map<std::string, FileStamp> files;

    // What SummariseTapeImage finds at each name; a name not here cannot be
    // read.
    std::map<std::string, TapeImageSummary> tapeImages;
    // PutFileInPlace moves a file of `files`, and its entry in `tapeImages`;
    // with `putFails` it fails.
    bool putFails = false;

    // The names watched (WatchName), by watch: whether the watch is still
    // open, and whether the name has left since it began (NameLeaves).
    struct NameWatch {
        std::string name;
        bool open;
        bool left;
    };
    std::vector<NameWatch> watches;
};

// The name is removed or renamed away now, as every open watch of it sees.
void NameLeaves(const std::string& name);
// Whether an open watch is on `name`; how many watches are open.
bool Watched(const std::string& name);
int OpenWatches();

// The one fake the request's seam talks to; reset it for every test.
FakeRequestPlatform& Fake();
void ResetFake();
