// Runs of children, all driven from the one thread that asked for them, the
// window's (the contract is in runner/console_runner.h). This file holds the
// runs' end rules, which the runner's window applies (TellEndedRun), and
// the calls the window makes; a run's pipes and child start in
// runner/child_start.cpp, on the run's reader thread, which processes are
// the run's and how they end in runner/run_processes.cpp, its output is read
// on that thread (runner/output_reader.cpp), and the runner's message-only
// window with its one timer shows the output as it comes
// (runner/runs_window.cpp).
#include "runner/console_runner.h"

#include <windows.h>

#include <cstring>
#include <new>

#include "runner/child_run.h"
#include "runner/child_start.h"
#include "runner/run_processes.h"
#include "runner/run_window.h"
#include "runner/runs_window.h"

namespace {

// How long a run we ended may take until no process of it lives: ended, a
// process goes in milliseconds; one that the system cannot end (stuck in the
// I/O of a share that does not answer) must not hold the window, or a Quit,
// for good. Meanwhile whether they are gone is looked at this often.
constexpr DWORD kEndLimitMs = 5000;
constexpr DWORD kGoneLookMs = 10;

// A moment: what a run gives the end of the output once its processes are
// gone, and a child whose output failed to end by itself before it is ended.
constexpr DWORD kMomentMs = 250;

// True if any process of the run still lived.
bool EndByUs(ChildRun& app)
{
    app.endedByUs = true;
    app.endedAt = GetTickCount();
    return EndChild(app);
}

void WakeIn(DWORD& wakeIn, DWORD ms)
{
    if (ms < wakeIn)
        wakeIn = ms;
}

// Whether `app` has ended, and what it must do meanwhile. Nothing of a run
// is looked at before its start has settled: its reader ends at once after
// a start that failed, and a stopped run is looked at often. Its reader ends
// once the output and the child have. A child whose output failed is given
// a moment to end by itself, then ended. A run we ended waits until no
// process of it lives, so that none writes to the destination any more,
// and then a moment for the end of the output: its writers are gone.
// Lowers `wakeIn` to when to look again.
bool MoveTowardsEnd(ChildRun& app, DWORD& wakeIn)
{
    if (!StartSettled(app))
        return false;
    OutputReader& reader = app.reader;
    DWORD now = GetTickCount();
    if (!app.endedByUs && IsSet(reader.outputEnded) && reader.end == OutputEnd::Failed &&
        !IsSet(reader.childEnded)) {
        if (!app.failureSeen) {
            app.failureSeen = true;
            app.failedAt = now;
        }
        if (now - app.failedAt >= kMomentMs)
            EndByUs(app);
        else
            WakeIn(wakeIn, kMomentMs - (now - app.failedAt));
    }
    if (app.endedByUs && !app.gone) {
        if (!StillRuns(app)) {
            app.gone = true;
            app.goneAt = now;
        } else if (now - app.endedAt >= kEndLimitMs) {
            app.notEnded = true;
            app.gone = true;
            app.goneAt = now - kMomentMs;
        } else {
            WakeIn(wakeIn, kGoneLookMs);
            return false;
        }
    }
    if (IsSet(reader.ended))
        return true;
    if (app.gone && now - app.goneAt >= kMomentMs)
        StopOutputReader(reader);
    else if (app.gone)
        WakeIn(wakeIn, kMomentMs - (now - app.goneAt));
    return false;
}

}  // namespace

DWORD TellEndedRun()
{
    // Each end costs the window its report, its tape image, its row and its
    // progress, up to 30 ms under Wine: several told in one pass held the
    // window up to 90 ms as 16 floods ended. The window may finish a run, or
    // start one, in ChildRunEnded, so the list is not walked on after it.
    DWORD wakeIn = INFINITE;
    for (ChildRun* app = FirstChildRun(); app; app = app->next) {
        if (app->endTold || !MoveTowardsEnd(*app, wakeIn))
            continue;
        app->endTold = true;
        ChildRunEnded(app);
        return 0;
    }
    return wakeIn;
}

// The start itself goes on on the run's reader thread: here only what needs
// no wait.
ChildRun* StartChildRun(const char* commandLine, const char* input, void* context,
                        RunnerFailure& failure)
{
    failure = RunnerFailure::OutOfMemory;
    if (!MakeRunsWindow())
        return nullptr;
    auto* app = new (std::nothrow) ChildRun;
    if (!app)
        return nullptr;
    app->context = context;
    app->captured = static_cast<char*>(GlobalAlloc(GMEM_FIXED, kCaptureLimit + 1));
    std::size_t length = std::strlen(commandLine) + 1;
    app->commandLine = new (std::nothrow) char[length];
    app->reader.captured = app->captured;
    app->reader.input = input;
    app->reader.window = RunsWindow();
    app->reader.wakeMessage = kWakeMessage;
    app->reader.startChild = StartRunChild;
    app->reader.run = app;
    if (app->commandLine)
        std::memcpy(app->commandLine, commandLine, length);
    if (!app->captured || !app->commandLine || !StartOutputReader(app->reader)) {
        delete app;
        return nullptr;
    }
    AddChildRun(app);
    SetShowInterval();
    return app;
}

void ShowRunOutputAgain(ChildRun* app)
{
    app->shown = 0;
    SetShowInterval();
}

void* ChildRunContext(const ChildRun* app)
{
    return app->context;
}

RunResult FinishChildRun(ChildRun* app)
{
    RemoveChildRun(app);
    EndOutputReader(app->reader);

    RunResult result;
    result.notStarted = !app->childStarted;
    result.startFailure = app->startFailure;
    if (app->childStarted)
        GetExitCodeProcess(app->child.hProcess, &result.exitCode);
    result.stopped = app->stopped && app->childStarted;
    result.notEnded = app->notEnded;
    result.outputNotRead = app->reader.end == OutputEnd::Failed;
    if (app->reader.inputWritten && !result.outputNotRead) {
        app->captured[app->reader.filled] = '\0';
        result.output = app->captured;
        app->captured = nullptr;
    }
    delete app;
    SetShowInterval();
    return result;
}

// What the run holds at the moment it is ended says whether the stop cut
// the run short: the converter, or anything it started, still ran. A start
// on its way is left the stop to see; its child is as good as running.
bool StopChildRun(ChildRun* app)
{
    if (app->endedByUs)
        return app->stopped;
    if (InterlockedCompareExchange(&app->startState, kStopAsked, kStarting) == kStarting) {
        app->endedByUs = true;
        app->endedAt = GetTickCount();
        app->stopped = true;
        return true;
    }
    if (!app->childStarted)
        return false;
    app->stopped = EndByUs(*app);
    // From now on its end is looked for on the timer.
    SetShowInterval();
    return app->stopped;
}

bool StopAllChildRuns()
{
    bool anyStopped = false;
    for (ChildRun* app = FirstChildRun(); app; app = app->next)
        anyStopped = StopChildRun(app) || anyStopped;
    return anyStopped;
}

void AwaitStoppedChildRuns()
{
    DWORD start = GetTickCount();
    for (ChildRun* app = FirstChildRun(); app; app = app->next)
        while (app->endedByUs && (!StartSettled(*app) || StillRuns(*app)) &&
               GetTickCount() - start < kEndLimitMs)
            Sleep(kGoneLookMs);
}
