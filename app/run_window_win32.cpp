// The runner's needs of the window, answered for the main dialog.
#include "app/modal_guard.h"
#include "app/queue_runs_win32.h"
#include "app/request_platform_win32.h"
#include "conversion/user_texts.h"
#include "runner/run_window.h"
#include "runner/runner_notice.h"

void ChildStarted()
{
    ShowConverterRunning();
}

bool TakeDialogMessage(MSG& message)
{
    return IsDialogMessageW(RequestWindow(), &message) != FALSE;
}

// Of a queue's runs, the pane shows the one it follows; the others' output
// waits in their capture areas until they end.
void ShowRunOutput(void* context, const char* captured, std::size_t filled)
{
    if (IsSingleRun(context) || IsFollowedRun(context))
        ShowLiveOutput(captured, filled);
}

// The runner's notices have no owner window; the dialog still hears of what
// arrives meanwhile and must not act on it.
void ShowRunnerNotice(RunnerFailure failure)
{
    ModalUp up;
    MessageBoxA(nullptr, RunnerFailureText(failure), kErrorCaption, MB_OK | MB_ICONWARNING);
}
