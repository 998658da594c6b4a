// The queue's converters on the runner: each run's context names its entry,
// so that the pane shows the output of the entry it follows alone. The
// starts the queue may make come together on a tick of a thread timer, whose
// message, like the runner's, comes only once no input and no painting
// waits, in whatever loop runs; the runner starts each child off the
// window's thread, and the pane's own work waits for them.
#include <windows.h>

#include <cstdint>
#include <unordered_map>

#include "app/queue/queue_runs_win32.h"
#include "app/queue/request_platform_win32.h"
#include "conversion/queue_platform.h"
#include "conversion/queue_request.h"
#include "runner/console_runner.h"

namespace {

// The entry whose report the pane shows; -1: none.
int followed = -1;

// The runs of the entries whose converters run, until they are finished.
std::unordered_map<int, ChildRun*> runs;

UINT_PTR startTimer = 0;

// Under Wine each piece the pane takes costs the window's thread 20-70 ms,
// a long report's end 100-150 ms: a flood's starts are done sooner when the
// pane lets them go first.
constexpr DWORD kPaneYieldMs = 250;
DWORD paneWorkedAt = 0;

// Entry + 1: no run's context is nullptr.
void* ContextOf(int entry)
{
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(entry) + 1);
}

int EntryOf(void* context)
{
    return static_cast<int>(reinterpret_cast<std::intptr_t>(context)) - 1;
}

void CALLBACK OnStartTimer(HWND, UINT, UINT_PTR, DWORD)
{
    if (!StartNextConverter()) {
        KillTimer(nullptr, startTimer);
        startTimer = 0;
    }
}

}  // namespace

bool IsFollowedRun(void* context)
{
    return context && EntryOf(context) == followed;
}

bool StartQueuedConverter(int entry, char* commandLine, RunnerFailure& failure)
{
    ChildRun* app = StartChildRun(commandLine, "", ContextOf(entry), failure);
    if (app)
        runs[entry] = app;
    else
        NoteRunnerFailure(failure);
    return app != nullptr;
}

void StartConvertersSoon()
{
    if (!startTimer)
        startTimer = SetTimer(nullptr, 0, USER_TIMER_MINIMUM, OnStartTimer);
}

bool PaneMayWorkNow()
{
    DWORD now = GetTickCount();
    if (startTimer && now - paneWorkedAt < kPaneYieldMs)
        return false;
    paneWorkedAt = now;
    return true;
}

void EndQueuedRun(ChildRun* app)
{
    QueuedRunEnd end;
    end.entry = EntryOf(ChildRunContext(app));
    runs.erase(end.entry);
    end.run = FinishChildRun(app);
    if (end.run.notStarted) {
        end.failure = end.run.startFailure;
        NoteRunnerFailure(end.failure);
    }
    QueuedConverterEnded(end);
}

void FollowRecording(int entry)
{
    followed = entry;
    auto run = runs.find(entry);
    if (run != runs.end())
        ShowRunOutputAgain(run->second);
}

bool StopQueuedConverter(int entry)
{
    auto run = runs.find(entry);
    return run != runs.end() && StopChildRun(run->second);
}

void AwaitStoppedConverters()
{
    AwaitStoppedChildRuns();
}
