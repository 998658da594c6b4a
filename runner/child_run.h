#pragma once

// Inside the runner: one run of a child, everything it holds, and the list
// of the runs in progress, in start order. All of it lives on the one thread
// that asks for the runs, the window's; only the reader
// (runner/output_reader.h) runs beside it: it starts the child first, on the
// run's pipes, job and child handles, which are the window thread's to look
// at only once the start has settled, and then reads, on the capture area
// and its own handles.

#include <windows.h>

#include <cstddef>

#include "runner/close_handle.h"
#include "runner/console_runner.h"
#include "runner/descendants.h"
#include "runner/output_reader.h"

// Where a run's start is. The window's thread moves it from kStarting to
// kStopAsked only, the start to kSettled only: a stop asked while the start
// is on its way is seen by the start, which ends the child before it
// settles, and never lets it go if it can still keep it.
enum StartState : LONG { kStarting, kStopAsked, kSettled };

// Everything of a run belongs to it; its destructor ends the reader first
// and then releases what is still held.
struct ChildRun {
    void* context = nullptr;
    char* captured = nullptr;  // the capture area, until handed to the caller
    char* commandLine = nullptr;  // the start's own copy, which CreateProcessA may change
    volatile LONG startState = kStarting;
    // Once settled: whether the child started, else why not.
    bool childStarted = false;
    RunnerFailure startFailure = RunnerFailure::NotStarted;
    OutputReader reader;       // holds our ends of both pipes
    HANDLE outputWrite = nullptr;  // the child's standard output
    HANDLE errorWrite = nullptr;   // its standard error
    HANDLE inputRead = nullptr;    // its standard input
    HANDLE job = nullptr;
    PROCESS_INFORMATION child = {};
    Descendants descendants;      // without a job: what the child started
    std::size_t shown = 0;        // bytes ShowRunOutput has taken
    bool failureSeen = false;     // the output failed, at `failedAt`
    DWORD failedAt = 0;
    bool endedByUs = false;       // we ended the job, at `endedAt`
    DWORD endedAt = 0;
    bool stopped = false;         // ... by a stop, while a process of it ran
    bool gone = false;            // ... and no process of it lives since `goneAt`
    DWORD goneAt = 0;
    bool notEnded = false;        // ... or kEndLimitMs passed first
    bool endTold = false;         // ChildRunEnded has been called for it
    ChildRun* next = nullptr;   // the next run in progress

    ChildRun() = default;
    ChildRun(const ChildRun&) = delete;
    ChildRun& operator=(const ChildRun&) = delete;

    ~ChildRun()
    {
        // First: the reader writes into the capture area.
        EndOutputReader(reader);
        CloseIfOpen(outputWrite);
        CloseIfOpen(errorWrite);
        CloseIfOpen(inputRead);
        CloseIfOpen(child.hProcess);
        CloseIfOpen(child.hThread);
        // Last: ends whatever the child started and left running.
        CloseIfOpen(job);
        if (captured)
            GlobalFree(captured);
        delete[] commandLine;
    }
};

// Whether the run's start has settled, as the window's thread reads it.
bool StartSettled(ChildRun& run);

// The first run in progress, or nullptr; the rest follow by `next`.
ChildRun* FirstChildRun();

void AddChildRun(ChildRun* run);
void RemoveChildRun(ChildRun* run);

// Looks at the runs in progress and tells the window of the first that has
// ended since (ChildRunEnded), once, and returns 0: another may have ended
// too. Else returns in how many milliseconds to look again, INFINITE when
// only a reader's wake can change anything.
DWORD TellEndedRun();
