// The runner's message-only window and its one timer, which shows what is
// new of each run's output (ShowRunOutput, runner/run_window.h) and tells of
// each run that has ended (ChildRunEnded). It ticks at the batch interval
// while output comes at the pace of a converter, and at the system's
// shortest interval while a slice or more waits, an end waits to be told or
// a stopped run is looked at until it has gone; not at all while no run is
// in progress. A timer's message comes only once no input and no painting
// waits, so the window answers and repaints between two slices, and between
// two ends: a tick tells one. A reader's wake tells an end at once, unless
// one was told since the last tick. Every message loop on the thread
// dispatches both, a message box's, a menu's and a move's too.
#include "runner/runs_window.h"

#include <cstring>

#include "runner/child_run.h"
#include "runner/run_window.h"

namespace {

// Output that arrives within this time is shown in one piece, so the cost
// of showing it goes with the time the converter runs, not with its writes.
constexpr UINT kBatchMs = 80;

// The most output shown at once (kShownLinesAtOnce lines at most), the
// window answering between pieces. Each piece costs the pane a fixed 20-40 ms
// besides under Wine, so they are no smaller than they must be: a full
// capture of 80-byte lines goes in one.
constexpr std::size_t kSliceBytes = kCaptureLimit;
constexpr std::size_t kSliceLines = kShownLinesAtOnce;

constexpr UINT_PTR kShowTimer = 1;
constexpr wchar_t kWindowClass[] = L"VarkeltoGuiRuns";

HWND runsWindow = nullptr;
UINT showInterval = 0;  // the timer's interval now
// Wakes are posted, and come before input and painting: after an end told,
// the next waits for the timer.
bool endToldSinceTick = false;

// Where the slice of `app`'s new output that begins at what has been shown
// ends: after kSliceBytes, or after its kSliceLines-th line, or at the
// fill count, whichever comes first.
std::size_t SliceEnd(const ChildRun& app, std::size_t filled)
{
    std::size_t end = filled - app.shown > kSliceBytes ? app.shown + kSliceBytes : filled;
    const char* from = app.captured + app.shown;
    const char* last = app.captured + end;
    for (std::size_t lines = 0; lines < kSliceLines; ++lines) {
        const void* lineEnd = std::memchr(from, '\n', static_cast<std::size_t>(last - from));
        if (!lineEnd)
            return end;
        from = static_cast<const char*>(lineEnd) + 1;
    }
    return static_cast<std::size_t>(from - app.captured);
}

// A run we ended, or whose output failed, is looked at every few
// milliseconds until it has ended; one that has ended, until it is told.
bool EndBeingAwaited(ChildRun& app)
{
    return !app.endTold && (app.endedByUs || app.failureSeen || IsSet(app.reader.ended));
}

// A slice at most of each run's new output.
void ShowWhatIsNew()
{
    for (ChildRun* app = FirstChildRun(); app; app = app->next) {
        std::size_t filled = OutputFilled(app->reader);
        if (filled == app->shown)
            continue;
        std::size_t offered = SliceEnd(*app, filled);
        std::size_t taken = ShowRunOutput(app->context, app->captured, offered);
        app->shown = taken < offered ? taken : offered;
    }
}

LRESULT CALLBACK RunsWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER && wParam == kShowTimer) {
        ShowWhatIsNew();
        endToldSinceTick = TellEndedRun() == 0;
        SetShowInterval();
        return 0;
    }
    if (message == kWakeMessage) {
        if (!endToldSinceTick)
            endToldSinceTick = TellEndedRun() == 0;
        SetShowInterval();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

// At the batch interval while output trickles in; as often as it can while
// more than a slice waits or an end is awaited; none without runs.
void SetShowInterval()
{
    if (!runsWindow)
        return;
    if (!FirstChildRun()) {
        KillTimer(runsWindow, kShowTimer);
        showInterval = 0;
        return;
    }
    UINT interval = kBatchMs;
    for (ChildRun* app = FirstChildRun(); app; app = app->next)
        if (SliceEnd(*app, OutputFilled(app->reader)) < OutputFilled(app->reader) ||
            EndBeingAwaited(*app))
            interval = USER_TIMER_MINIMUM;
    if (interval != showInterval && SetTimer(runsWindow, kShowTimer, interval, nullptr))
        showInterval = interval;
}

// A message-only window: never shown, yet every message loop of the thread
// hands it what is posted to it, unlike a thread's own messages, which
// nested loops drop; and its timer ticks under them too.
bool MakeRunsWindow()
{
    if (runsWindow)
        return true;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    static bool registered = false;
    if (!registered) {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = RunsWindowProc;
        windowClass.hInstance = instance;
        windowClass.lpszClassName = kWindowClass;
        registered = RegisterClassW(&windowClass) != 0;
    }
    runsWindow = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 instance, nullptr);
    return runsWindow != nullptr;
}

HWND RunsWindow()
{
    return runsWindow;
}
