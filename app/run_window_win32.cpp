// The runner's needs of the window, answered for the main dialog.
#include "app/modal_guard.h"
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

void ShowRunOutput(void*, const char* captured, std::size_t filled)
{
    ShowLiveOutput(captured, filled);
}

// The runner's notices have no owner window; the dialog still hears of what
// arrives meanwhile and must not act on it.
void ShowRunnerNotice(RunnerFailure failure)
{
    ModalUp up;
    MessageBoxA(nullptr, RunnerFailureText(failure), kErrorCaption, MB_OK | MB_ICONWARNING);
}
