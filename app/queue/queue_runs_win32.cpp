// The queue's converters on the runner: each run's context names its entry,
// so that the pane shows the output of the entry it follows alone.
#include <windows.h>

#include <cstdint>
#include <map>

#include "app/queue/queue_runs_win32.h"
#include "app/queue/request_platform_win32.h"
#include "conversion/queue_platform.h"
#include "runner/console_runner.h"

namespace {

// The entry whose output the pane shows; -1: none.
int followed = -1;

// The runs of the entries whose converters run, until they are finished.
std::map<int, ChildRun*> runs;

// Entry + 1: a context of nullptr stays the single run's.
void* ContextOf(int entry)
{
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(entry) + 1);
}

int EntryOf(void* context)
{
    return static_cast<int>(reinterpret_cast<std::intptr_t>(context)) - 1;
}

}  // namespace

bool IsSingleRun(void* context)
{
    return context == nullptr;
}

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

QueuedRunEnd WaitForQueuedConverter()
{
    QueuedRunEnd end;
    ChildRun* app = WaitForEndedRun();
    if (!app)
        return end;
    end.entry = EntryOf(ChildRunContext(app));
    runs.erase(end.entry);
    end.run = FinishChildRun(app);
    end.failure = RunnerFailure::OutputNotRead;
    if (end.entry == followed)
        followed = -1;
    return end;
}

void HandleWindowMessages()
{
    HandleWaitingMessages();
}

void FollowQueuedOutput(int entry)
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
