// The queue's needs of the main dialog: its names in the code page, its
// question, the processors, and its progress in the bar, the title bar and
// the taskbar button.
#include <windows.h>

#include <string>

#include "app/window/ansi_text.h"
#include "app/window/notice_box.h"
#include "app/window/progress_win32.h"
#include "app/queue/request_platform_win32.h"
#include "app/window/run_controls.h"
#include "conversion/counted_text.h"
#include "conversion/queue_platform.h"
#include "conversion/queue_request.h"
#include "conversion/user_texts.h"

PathField ConverterName(const std::wstring& name)
{
    PathField field;
    field.form = ToAnsi(name.c_str(), field.text);
    return field;
}

std::string ShownName(const std::wstring& name)
{
    int size = WideCharToMultiByte(CP_ACP, 0, name.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string shown(size > 0 ? size : 1, '\0');
    WideCharToMultiByte(CP_ACP, 0, name.c_str(), -1, &shown[0], size, nullptr, nullptr);
    shown.resize(shown.size() - 1);
    return shown;
}

std::wstring FoldedName(const std::wstring& name)
{
    std::wstring folded = name;
    if (!folded.empty())
        CharUpperBuffW(&folded[0], static_cast<DWORD>(folded.size()));
    return folded;
}

// No is the default: a stray Enter replaces nothing.
ReplaceAnswer AskToReplace(const char* question)
{
    int answer = ShowNoticeBox(RequestWindow(), question, kReplaceCaption,
                               MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2);
    if (answer == IDYES)
        return ReplaceAnswer::Yes;
    return answer == IDNO ? ReplaceAnswer::No : ReplaceAnswer::Cancel;
}

// Each converter is single-threaded: one for each logical processor, in
// every processor group.
int ConvertersAtOnce()
{
    DWORD processors = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
    return processors > 0 ? static_cast<int>(processors) : 1;
}

namespace {

// While the queue runs, each converter's tape image is watched as a single
// run's destination is.
constexpr UINT kWatchIntervalMs = 100;
UINT_PTR watchTimer = 0;

void CALLBACK OnWatchTimer(HWND, UINT, UINT_PTR, DWORD)
{
    WatchQueueDestinations();
}

}  // namespace

void ShowQueueStarted(int total)
{
    HWND dialog = RequestWindow();
    watchTimer = SetTimer(nullptr, 0, kWatchIntervalMs, OnWatchTimer);
    EnterRunLook(dialog);
    ShowQueueRunning(true);
    ShowWorkDone(dialog, 0, total);
}

void ShowQueueProgress(int ended, int total)
{
    HWND dialog = RequestWindow();
    ShowWorkDone(dialog, ended, total);
    SetWindowTextA(dialog, CountedText(kQueueTitle, {ended, total}).c_str());
}

void ShowQueueEnded()
{
    HWND dialog = RequestWindow();
    KillTimer(nullptr, watchTimer);
    ShowQueueRunning(false);
    ShowWorkEnded(dialog);
    SetWindowTextA(dialog, PROGRAM_TITLE);
}
