#include "app/queue/request_platform_win32.h"

#include <string>

#include "app/window/notice_box.h"
#include "app/window/progress_win32.h"
#include "app/window/run_controls.h"
#include "conversion/conversion_request.h"
#include "conversion/queue_platform.h"
#include "conversion/request_platform.h"
#include "conversion/user_texts.h"
#include "runner/console_runner.h"

namespace {

HWND requestWindow;
bool converterRunning = false;
bool queueRunning = false;
bool quitAfterRun = false;
bool converterNotStarted = false;

// While the converter runs, the destination is looked at this often, so
// that the file that first appears there is known for the run's own before
// anything else can take its place. A timer of the thread's, with an id the
// system gives, that no timer of a window's can take; every message loop on
// the thread, a notice's too, dispatches it.
constexpr UINT kWatchIntervalMs = 100;

void CALLBACK OnWatchTimer(HWND, UINT, UINT_PTR, DWORD)
{
    WatchDestination();
}

}  // namespace

void SetRequestWindow(HWND dialog)
{
    requestWindow = dialog;
}

HWND RequestWindow()
{
    return requestWindow;
}

bool ConverterRunning()
{
    return converterRunning || queueRunning;
}

void ShowQueueRunning(bool running)
{
    queueRunning = running;
    if (running) {
        quitAfterRun = false;
        converterNotStarted = false;
        SetCursor(LoadCursorA(nullptr, IDC_APPSTARTING));
    }
}

void QuitAfterRun()
{
    quitAfterRun = true;
}

bool QuittingAfterRun()
{
    return quitAfterRun;
}

void ShowRequestNotice(const char* message, NoticeKind kind)
{
    // A notice that ends a run shows over a window back at rest, Go reading
    // Go, so that it is read as the end it is.
    LeaveRunLook(requestWindow);
    if (kind == NoticeKind::Failure)
        ShowNoticeBox(requestWindow, message, kErrorCaption, MB_OK | MB_ICONWARNING);
    else
        ShowNoticeBox(requestWindow, message, kInformationCaption, MB_OK | MB_ICONINFORMATION);
}

void ShowConverterRunning()
{
    // A queue's converters start in the queue's look.
    if (queueRunning)
        return;
    EnterRunLook(requestWindow);
    ShowWorkGoingOn(requestWindow);
    // The window answers while the converter runs: the pointer says that
    // work goes on behind it, and the dialog keeps it so (WM_SETCURSOR).
    SetCursor(LoadCursorA(nullptr, IDC_APPSTARTING));
    converterRunning = true;
}

void NoteRunnerFailure(RunnerFailure failure)
{
    if (failure == RunnerFailure::NotStarted)
        converterNotStarted = true;
}

bool ConverterNotStarted()
{
    return converterNotStarted;
}

RunResult RunConverter(char* commandLine)
{
    quitAfterRun = false;
    converterNotStarted = false;
    HCURSOR previous = GetCursor();
    UINT_PTR watch = SetTimer(nullptr, 0, kWatchIntervalMs, OnWatchTimer);
    RunResult run = RunConsoleApp(commandLine, "");
    KillTimer(nullptr, watch);
    converterRunning = false;
    ShowWorkEnded(requestWindow);
    SetCursor(previous);
    return run;
}

void ReleaseConverterOutput(char* output)
{
    GlobalFree(output);
}

bool IsLeadByte(char value)
{
    return IsDBCSLeadByteEx(CP_ACP, static_cast<BYTE>(value));
}

bool AnsiIsUtf8()
{
    return GetACP() == CP_UTF8;
}

bool StopConverter()
{
    bool stopped = StopAllChildRuns();
    AwaitStoppedChildRuns();
    return stopped;
}

void ShowRequestNotice(const wchar_t* message, NoticeKind kind)
{
    bool failure = kind == NoticeKind::Failure;
    const char* caption = failure ? kErrorCaption : kInformationCaption;
    // The captions are ASCII.
    std::wstring wideCaption(caption, caption + lstrlenA(caption));
    LeaveRunLook(requestWindow);
    ShowNoticeBox(requestWindow, message, wideCaption.c_str(),
                  MB_OK | (failure ? MB_ICONWARNING : MB_ICONINFORMATION));
}
