/*
 * Holds the dialog window and the flags of a run in progress, and answers the conversion's needs
 * of the platform: notices, the pointer, the ANSI code page. ShowConverterRunning and
 * ShowConverterEnded bracket a converter's run and ShowQueueRunning a queue's; either flag makes
 * ConverterRunning true. SetRequestWindow has to come before whatever draws on the window.
 */
#include "app/queue/request_platform_win32.h"

#include <string>

#include "app/window/ansi_text.h"
#include "app/window/notice_box.h"
#include "app/window/progress_win32.h"
#include "app/window/run_controls.h"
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
HCURSOR cursorBeforeRun = nullptr;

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
    // The end of a queue leaves both flags alone, so a quit chosen while it ran can still be read
    // from QuittingAfterRun afterwards.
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
    ShowRequestNotice(FromAnsi(message), kind);
}

void BeginRequest()
{
    quitAfterRun = false;
    converterNotStarted = false;
}

void ShowConverterRunning()
{
    // Read before the pointer changes below, as ShowConverterEnded puts this one back.
    cursorBeforeRun = GetCursor();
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

void ShowConverterEnded()
{
    // Without a start, or on a second call, the saved pointer is null or an earlier run's and must
    // not be set.
    if (!converterRunning)
        return;
    converterRunning = false;
    ShowWorkEnded(requestWindow);
    SetCursor(cursorBeforeRun);
}

void ReleaseConverterOutput(char* output)
{
    // The memory must come from GlobalAlloc.
    GlobalFree(output);
}

bool IsLeadByte(char value)
{
    // Under UTF-8 this is false for every byte; AnsiIsUtf8 tells that case apart.
    return IsDBCSLeadByteEx(CP_ACP, static_cast<BYTE>(value));
}

bool AnsiIsUtf8()
{
    return GetACP() == CP_UTF8;
}

void AppendAnsiAsUtf8(std::string& utf8, const char* ansi, std::size_t length)
{
    if (length == 0)
        return;
    // The text goes through UTF-16, each step measured before it converts. Under code page 1252
    // the byte E9 becomes one unit, then the two bytes C3 A9 behind what utf8 already holds.
    int units = MultiByteToWideChar(CP_ACP, 0, ansi, static_cast<int>(length), nullptr, 0);
    if (units <= 0)
        return;
    std::wstring wide(units, L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi, static_cast<int>(length), &wide[0], units);
    int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
    std::size_t at = utf8.size();
    utf8.resize(at + bytes);
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, &utf8[at], bytes, nullptr, nullptr);
}

// A notice that ends a run shows over a window back at rest, Go reading Go,
// so that it is read as the end it is.
void ShowRequestNotice(const std::wstring& message, NoticeKind kind)
{
    LeaveRunLook(requestWindow);
    if (kind == NoticeKind::Failure)
        ShowNoticeBox(requestWindow, message, kErrorCaption, MB_OK | MB_ICONWARNING);
    else
        ShowNoticeBox(requestWindow, message, kInformationCaption, MB_OK | MB_ICONINFORMATION);
}
