#include "app/window/progress_win32.h"

#include <commctrl.h>
#include <shobjidl.h>

#include <algorithm>

#include "app/window/resource.h"

namespace {

// The taskbar button's progress, while work goes on; where the system has
// none to offer (no taskbar, an older system, no COM), nothing is shown
// there and nothing fails.
ITaskbarList3* taskbar = nullptr;
bool taskbarAsked = false;  // once while work goes on: a refusal stands
bool comStarted = false;

ITaskbarList3* Taskbar()
{
    if (taskbarAsked)
        return taskbar;
    taskbarAsked = true;
    if (!comStarted)
        comStarted = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    void* made = nullptr;
    // __uuidof, not CLSID_ and IID_: those come from import libraries that
    // would link in every id they hold, 35 KB of them.
    if (FAILED(CoCreateInstance(__uuidof(TaskbarList), nullptr, CLSCTX_INPROC_SERVER,
                                __uuidof(ITaskbarList3), &made)))
        return nullptr;
    taskbar = static_cast<ITaskbarList3*>(made);
    if (FAILED(taskbar->HrInit())) {
        taskbar->Release();
        taskbar = nullptr;
    }
    return taskbar;
}

void ReleaseTaskbar()
{
    if (taskbar)
        taskbar->Release();
    taskbar = nullptr;
    taskbarAsked = false;
    if (comStarted)
        CoUninitialize();
    comStarted = false;
}

// The marquee is drawn here, not by the control: the control repaints
// itself whole at every step, which under Wine cost a silent run 230 ms of
// processor time in 10 s at 100 ms steps. Each step draws the strip the
// block leaves and the block, whole, so that after the control has painted
// the bar anew (empty) the next step shows the block again. The steps come
// from whoever times the run (StepWorkGoingOn), as a timer of the bar's own
// would wake the thread once more each time.
bool marquee = false;
int marqueeAt = 0;  // the block's left edge in the bar's client area

RECT MarqueeTrack(HWND bar)
{
    RECT track;
    GetClientRect(bar, &track);
    InflateRect(&track, -1, -1);
    return track;
}

int BlockWidth(const RECT& track)
{
    return 3 * static_cast<int>(track.bottom - track.top);
}

void Redraw(HWND bar)
{
    RedrawWindow(bar, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

}  // namespace

void ShowWorkGoingOn(HWND dialog)
{
    HWND bar = GetDlgItem(dialog, IDC_PROGRESS);
    SendMessageW(bar, PBM_SETPOS, 0, 0);
    RECT track = MarqueeTrack(bar);
    marqueeAt = track.left - BlockWidth(track);
    marquee = true;
    ShowWindow(bar, SW_SHOWNA);
    Redraw(bar);
    if (ITaskbarList3* button = Taskbar())
        button->SetProgressState(dialog, TBPF_INDETERMINATE);
}

// The block moves right, a third of its height a step, and enters on the
// left again once it has left on the right. What it leaves is drawn as the
// control draws its empty part.
void StepWorkGoingOn(HWND dialog)
{
    if (!marquee)
        return;
    HWND bar = GetDlgItem(dialog, IDC_PROGRESS);
    RECT track = MarqueeTrack(bar);
    int width = BlockWidth(track);
    int step = std::max(static_cast<int>(track.bottom - track.top) / 3, 1);
    RECT left = {marqueeAt, track.top, marqueeAt + step, track.bottom};
    marqueeAt += step;
    if (marqueeAt >= track.right) {
        left.right = track.right;
        marqueeAt = track.left - width;
    }
    RECT block = {marqueeAt, track.top, marqueeAt + width, track.bottom};
    HDC dc = GetDC(bar);
    IntersectClipRect(dc, track.left, track.top, track.right, track.bottom);
    FillRect(dc, &left, GetSysColorBrush(COLOR_3DFACE));
    FillRect(dc, &block, GetSysColorBrush(COLOR_HIGHLIGHT));
    ReleaseDC(bar, dc);
}

void ShowWorkDone(HWND dialog, int done, int total)
{
    HWND bar = GetDlgItem(dialog, IDC_PROGRESS);
    marquee = false;
    SendMessageW(bar, PBM_SETRANGE32, 0, total);
    SendMessageW(bar, PBM_SETPOS, done, 0);
    ShowWindow(bar, SW_SHOWNA);
    Redraw(bar);
    if (ITaskbarList3* button = Taskbar()) {
        button->SetProgressState(dialog, TBPF_NORMAL);
        button->SetProgressValue(dialog, done, total);
    }
}

void ShowWorkEnded(HWND dialog)
{
    if (marquee)
        ShowNoWork(dialog);
    if (taskbar)
        taskbar->SetProgressState(dialog, TBPF_NOPROGRESS);
    ReleaseTaskbar();
}

void ShowNoWork(HWND dialog)
{
    HWND bar = GetDlgItem(dialog, IDC_PROGRESS);
    marquee = false;
    SendMessageW(bar, PBM_SETPOS, 0, 0);
    ShowWindow(bar, SW_HIDE);
}
