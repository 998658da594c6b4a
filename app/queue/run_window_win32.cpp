// The runner's needs of the window, answered for the main dialog.
#include "app/window/ansi_text.h"
#include "app/window/notice_box.h"
#include "app/window/run_controls.h"
#include "app/queue/queue_runs_win32.h"
#include "app/queue/log_pane_win32.h"
#include "app/queue/request_platform_win32.h"
#include "conversion/queue_platform.h"
#include "conversion/queue_request.h"
#include "conversion/user_texts.h"
#include "runner/run_window.h"
#include "runner/runner_notice.h"

// Every run is a queue's, a single run's queue of one too.
void ChildRunEnded(ChildRun* app)
{
    EndQueuedRun(app);
}

// The most of a queue's followed run that the pane takes at one tick of the
// runner's timer: with many converters at once the window has much else to
// do (measured: 32 KiB pieces held it up 600-800 ms as 16 floods ended,
// 8 KiB ones 230-280 ms).
constexpr std::size_t kFollowedPiece = 8192;

// Of a queue's runs, the pane shows the one it follows; the others' output
// waits in their capture areas until they end. One followed only once it
// has written much is shown a piece at a time, as the runner's ticks come,
// none while converters wait to start (PaneMayWorkNow); the pane completes
// it after its end. A single run's is shown as it comes.
std::size_t ShowRunOutput(void* context, const char* captured, std::size_t filled)
{
    if (!IsFollowedRun(context))
        return filled;
    if (HoldsSingleRun())
        return ShowLiveOutput(captured, filled, kCaptureLimit);
    return ShowLiveOutput(captured, filled, PaneMayWorkNow() ? kFollowedPiece : 0);
}

// The runner's notices have no owner window; the dialog still hears of what
// arrives meanwhile and must not act on it.
// A single run's converter is asked for and shown running before its start
// is known: a start that failed ends the run, and its notice shows over a
// window back at rest, as a request's notice does.
void ShowRunnerFailure(RunnerFailure failure)
{
    LeaveRunLook(RequestWindow());
    ShowRunnerNotice(failure);
}

void ShowRunnerNotice(RunnerFailure failure)
{
    NoteRunnerFailure(failure);
    ShowNoticeBox(nullptr, FromAnsi(RunnerFailureText(failure)), kErrorCaption, MB_OK | MB_ICONWARNING);
}
