// A caller that waits for its runs: a loop of its own over the thread's
// messages, and a single run from start to end with the runner's notices
// (the contract is in runner/console_runner.h). The runner's tests and
// benches use these; the program drives its runs from the runner's window.
#include <windows.h>

#include "runner/child_run.h"
#include "runner/console_runner.h"
#include "runner/run_window.h"
#include "runner/runs_window.h"

namespace {

ChildRun* FirstToldRun()
{
    ChildRun* app = FirstChildRun();
    while (app && !app->endTold)
        app = app->next;
    return app;
}

}  // namespace

ChildRun* WaitForEndedRun()
{
    bool quitSeen = false;
    int quitCode = 0;
    ChildRun* ended = nullptr;
    while (FirstChildRun()) {
        DWORD wakeIn = TellEndedRun();
        ended = FirstToldRun();
        if (ended)
            break;
        MsgWaitForMultipleObjectsEx(0, nullptr, wakeIn, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                quitSeen = true;
                quitCode = static_cast<int>(message.wParam);
            } else if (!TakeDialogMessage(message)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        }
    }
    if (quitSeen)
        PostQuitMessage(quitCode);
    return ended;
}

RunResult RunConsoleApp(const char* commandLine, const char* input)
{
    RunnerFailure failure = RunnerFailure::OutOfMemory;
    ChildRun* app = StartChildRun(commandLine, input, nullptr, failure);
    if (!app) {
        ShowRunnerNotice(failure);
        return {};
    }
    ChildStarted();
    while (WaitForEndedRun() != app) {
    }
    RunResult run = FinishChildRun(app);
    if (run.notStarted)
        ShowRunnerNotice(run.startFailure);
    else if (run.outputNotRead)
        ShowRunnerNotice(RunnerFailure::OutputNotRead);
    return run;
}
