#include "app/window/progress_win32.h"

#include <commctrl.h>
#include <shobjidl.h>

#include "app/window/resource.h"

namespace {

// The taskbar button's progress, while work goes on; where the system has
// none to offer (no taskbar, an older system, no COM), nothing is shown
// there and nothing fails.
ITaskbarList3* taskbar = nullptr;
bool taskbarAsked = false;  // once while work goes on: a refusal stands
bool comStarted = false;
bool marquee = false;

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

// Each step of a marquee is a repaint: at the control's own pace, 30 ms, it
// cost a silent run 390 ms of processor time in 13 s under Wine, at 250 ms
// steps 70 to 100 ms.
constexpr LPARAM kMarqueeStepMs = 500;

// A marquee needs its style, and a bar with it shows no position.
void SetMarquee(HWND bar, bool on)
{
    LONG_PTR style = GetWindowLongPtrW(bar, GWL_STYLE);
    SetWindowLongPtrW(bar, GWL_STYLE, on ? style | PBS_MARQUEE : style & ~PBS_MARQUEE);
    SendMessageW(bar, PBM_SETMARQUEE, on, kMarqueeStepMs);
    marquee = on;
}

}  // namespace

void ShowWorkGoingOn(HWND dialog)
{
    SetMarquee(GetDlgItem(dialog, IDC_PROGRESS), true);
    if (ITaskbarList3* button = Taskbar())
        button->SetProgressState(dialog, TBPF_INDETERMINATE);
}

void ShowWorkDone(HWND dialog, int done, int total)
{
    HWND bar = GetDlgItem(dialog, IDC_PROGRESS);
    if (marquee)
        SetMarquee(bar, false);
    SendMessageW(bar, PBM_SETRANGE32, 0, total);
    SendMessageW(bar, PBM_SETPOS, done, 0);
    if (ITaskbarList3* button = Taskbar()) {
        button->SetProgressState(dialog, TBPF_NORMAL);
        button->SetProgressValue(dialog, done, total);
    }
}

void ShowWorkEnded(HWND dialog)
{
    HWND bar = GetDlgItem(dialog, IDC_PROGRESS);
    if (marquee) {
        SetMarquee(bar, false);
        SendMessageW(bar, PBM_SETPOS, 0, 0);
    }
    if (taskbar)
        taskbar->SetProgressState(dialog, TBPF_NOPROGRESS);
    ReleaseTaskbar();
}
