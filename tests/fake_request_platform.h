#pragma once

#include <string>
#include <vector>

#include "conversion/request_platform.h"

// What the conversion request did to the window and the runner, in order.
struct RequestEvent {
    enum Kind { FailureNotice, CompletionNotice, LogText, LogTail, Run, Release, Stamp, Remove } kind;
    std::string text;

    bool operator==(const RequestEvent& other) const
    {
        return kind == other.kind && text == other.text;
    }
};

struct FakeRequestPlatform {
    std::vector<RequestEvent> events;
    bool runnerFails = false;       // RunConverter returns no output
    std::string converterOutput;    // what RunConverter returns otherwise
    unsigned long exitCode = 0;     // and the exit code it returns
    bool stopped = false;           // the user stopped the run
    bool quitting = false;          // ... to quit
    int outputsHeld = 0;            // returned and not yet released
    // StampFile gives `before` until the converter has run, `after` from
    // then on: unless a test says otherwise, the run writes a new file.
    FileStamp before;
    FileStamp after = {true, 1, 10};
    bool converterRan = false;
    bool sameFile = false;          // what SameExistingFile says of any two names
    bool doubleByte = false;        // IsLeadByte as in code page 932, else as in 1252
};

// The one fake the request's seam talks to; reset it for every test.
FakeRequestPlatform& Fake();
void ResetFake();
