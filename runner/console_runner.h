#pragma once

// Runs console programs as hidden children, several at once if asked, each
// with pipes on its standard input and output (its error output shares the
// output pipe, as 2>&1 makes them), and hands back what each printed.
//
// - StartChildRun asks for a child and returns at once with its run, which
//   is the runner's from then until FinishChildRun; it shows nothing, and
//   tells a failure to the caller. Every run has a thread of its own
//   (runner/output_reader.h) that starts the child, writes the input and
//   reads the output into the run's capture area; it never waits for the
//   window, and the window never waits for it, so several starts go on side
//   by side. A start that fails there ends the run, as any end is told,
//   with the failure in its result.
// - The runner's message-only window drives every run from whatever
//   message loop runs on the window's thread (a message box's, a menu's and
//   a move's too): it shows what is new of every run's output through
//   ShowRunOutput, on one timer, in bounded slices, and tells of each run
//   that has ended, once, through ChildRunEnded (runner/run_window.h). The
//   window's thread waits on no handle, so any number of runs may go on at
//   once: each run's thread watches its child and its output, at most four
//   handles, and tells of every end by a message to that window.
// - WaitForEndedRun is a loop of its own for a caller that waits: it
//   handles the thread's messages (the dialog's keyboard interface first)
//   until a run has ended, and returns that run. A WM_QUIT is kept and
//   posted again on the way out.
// - A run has ended when its output and its child have, or its start has
//   failed. A run whose output failed, once its child has ended, by itself
//   within a moment or ended by us. A stopped run, once no process of its
//   job lives and its output has ended, or a moment after; or 5 s after the
//   stop if the system has not ended them all by then. The window's thread never waits meanwhile: it
//   looks at a stopped job every few milliseconds.
// - A stop of a run whose start is on its way is seen by the start: the
//   child is ended before the run's processes are looked at, never let go
//   if it was still held, and the run ends as any stopped run does.
// - FinishChildRun takes a run that has ended, releases all of
//   it, ending whatever its child started and left running, and hands back
//   the output, which is the caller's from then.
// - RunConsoleApp is all of it for a single run, with the runner's notices.

#include <cstddef>

#include "runner/runner_notice.h"

// The most output a run keeps; what comes after it is read and dropped.
constexpr std::size_t kCaptureLimit = 409600;

// The most lines of output the window is offered at once: the edit control's
// line building takes time with the number of lines, under Wine about 50 ms
// for 6,144 short lines with nothing else running; the window may take
// fewer, and is offered the rest again.
constexpr std::size_t kShownLinesAtOnce = 6144;

// One run in progress; the runner's until FinishChildRun.
struct ChildRun;

// How a run of the child ended.
struct RunResult {
    char* output = nullptr;      // zero-terminated; the caller releases it with GlobalFree;
                                 // nullptr after a failure, or a failed write of the input
    unsigned long exitCode = 0;  // the child's exit code once it has ended (GetExitCodeProcess)
    bool stopped = false;        // a stop ended a process of the run that still ran:
                                 // the child or anything it started
    bool notEnded = false;       // ... and they were not all gone 5 s later
    bool outputNotRead = false;  // reading the output failed other than at its end
    bool notStarted = false;     // the child never started, as `startFailure` says
    RunnerFailure startFailure = RunnerFailure::NotStarted;
};

// Asks for `commandLine` to be started with `input` to be written to it,
// and returns its run at once; or nullptr with `failure` set (no memory or
// thread for it), having shown nothing and left nothing running. A start
// that fails after that ends the run with `notStarted` and its failure
// (RunnerFailure::PipeNotMade or NotStarted) and nothing left running.
// `context` comes back with the run's output (ShowRunOutput) and from
// ChildRunContext. The run keeps a copy of `commandLine`; `input` must live
// until FinishChildRun.
ChildRun* StartChildRun(const char* commandLine, const char* input, void* context,
                        RunnerFailure& failure);

// Handles the thread's messages until a run has ended and returns it, or
// nullptr at once when no run is in progress. A run that has ended is
// returned again until it is finished.
ChildRun* WaitForEndedRun();

// The window shows `app`'s output anew from its start (it has begun to
// follow a run it did not show before): the timer offers it again, a slice
// at a time.
void ShowRunOutputAgain(ChildRun* app);

// What StartChildRun was given for `app`.
void* ChildRunContext(const ChildRun* app);

// Ends `app`, which has ended (ChildRunEnded, WaitForEndedRun): releases
// all of it and returns how it went. A run whose child never started was
// never stopped either.
RunResult FinishChildRun(ChildRun* app);

// Stops `app` from a message handled meanwhile: ends its child's job,
// whatever is in it (without a job, the child and what it started, found
// by their parents' ids), and returns at once.
// True if any process of the job still ran when it was ended, or its start
// was on its way, and the run is stopped; false when all had ended by
// themselves, or the child never started, and the run ends as it would
// have. The run ends once no process of it lives, within
// milliseconds as a rule, 5 s later at the latest. A second call answers
// as the first.
bool StopChildRun(ChildRun* app);

// Stops every run in progress as StopChildRun does; true if any of them
// was stopped, false also when none is in progress.
bool StopAllChildRuns();

// Waits, 5 s at most and without handling messages, until every stopped
// run's start has settled and no process of it lives: for the session's end, after which the system ends
// the program before any run could end its own way.
void AwaitStoppedChildRuns();

// Starts `commandLine`, writes `input` to it and collects its output until
// the output has ended and the child too, meanwhile handling the thread's
// messages and showing the output so far; the only run in progress. Shows
// the runner's notice of a failure, but for a failed write of a non-empty
// `input`.
RunResult RunConsoleApp(const char* commandLine, const char* input);
