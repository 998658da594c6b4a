// The queue's needs of the main dialog: its names in the code page, its
// question, the processors, and its progress in the bar, the title bar and
// the taskbar button; the Type list's row "Every loader" chose.
#include <windows.h>

#include <string>

#include "app/files/name_watch_win32.h"
#include "app/window/ansi_text.h"
#include "app/window/notice_box.h"
#include "app/window/progress_win32.h"
#include "app/window/resource.h"
#include "app/queue/recording_list_win32.h"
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

std::wstring FoldedName(const std::wstring& name)
{
    std::wstring folded = name;
    if (!folded.empty())
        CharUpperBuffW(&folded[0], static_cast<DWORD>(folded.size()));
    return folded;
}

// No is the default in both questions: a stray Enter replaces nothing.
ReplaceAnswer AskToReplace(const char* question)
{
    int answer = ShowNoticeBox(RequestWindow(), FromAnsi(question), kReplaceCaption,
                               MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2);
    if (answer == IDYES)
        return ReplaceAnswer::Yes;
    return answer == IDNO ? ReplaceAnswer::No : ReplaceAnswer::Cancel;
}

bool UserAgreesToReplace(const char* question)
{
    return ShowNoticeBox(RequestWindow(), FromAnsi(question), kReplaceCaption,
                         MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

// Each converter is single-threaded: one for each logical processor, in
// every processor group. The count over all groups came with Windows 7, and
// is looked up so that the exe starts on Vista too, whose one group holds
// all the processors GetSystemInfo counts.
int ConvertersAtOnce()
{
    using ActiveProcessorCountCall = DWORD(WINAPI*)(WORD);
    auto activeProcessorCount = reinterpret_cast<ActiveProcessorCountCall>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetActiveProcessorCount")));
    DWORD processors = 0;
    if (activeProcessorCount) {
        processors = activeProcessorCount(ALL_PROCESSOR_GROUPS);
    } else {
        SYSTEM_INFO system;
        GetSystemInfo(&system);
        processors = system.dwNumberOfProcessors;
    }
    return processors > 0 ? static_cast<int>(processors) : 1;
}

namespace {

// While converters run, each one's tape image is looked at this often, so
// that the file that first appears there is known for the run's own before
// anything else can take its place; the watches of their names take the
// changes come since the last tick; and a single run's bar moves a step.
// One timer for all: under Wine each tick costs the thread a wake, about a
// tenth of a millisecond of processor time, more than any one's own work. A
// timer of the thread's, with an id the system gives, that no timer of a
// window's can take; every message loop on the thread, a notice's too,
// dispatches it.
constexpr UINT kWatchIntervalMs = 100;
UINT_PTR watchTimer = 0;

void CALLBACK OnWatchTimer(HWND, UINT, UINT_PTR, DWORD)
{
    TakeNameWatchChanges();
    WatchQueueDestinations();
    StepWorkGoingOn(RequestWindow());
}

void WatchTapeImages(bool watch)
{
    if (watch && !watchTimer)
        watchTimer = SetTimer(nullptr, 0, kWatchIntervalMs, OnWatchTimer);
    if (!watch && watchTimer) {
        KillTimer(nullptr, watchTimer);
        watchTimer = 0;
    }
}

}  // namespace

void ShowSingleRunStarted()
{
    WatchTapeImages(true);
    ShowConverterRunning();
}

void ShowSingleRunEnded()
{
    WatchTapeImages(false);
    ShowConverterEnded();
}

void ShowQueueStarted(int total)
{
    HWND dialog = RequestWindow();
    WatchTapeImages(true);
    EnterRunLook(dialog);
    ShowQueueRunning(true);
    ShowWorkDone(dialog, 0, total);
    FollowQueueInPane(true);
}

namespace {

// The bar and the title take a step at most this often: under Wine each
// step costs the window's thread 8 to 12 ms (the bar repainted at once, the
// taskbar button, the title through the window manager), which a queue of
// quick recordings would otherwise pay at every end. A step shows the
// latest counts; a thread timer, which every message loop dispatches, shows
// what came meanwhile.
constexpr UINT kProgressStepMs = 100;
UINT_PTR progressTimer = 0;
int shownEnded = -1;
int latestEnded = 0;
int latestTotal = 0;

void ShowProgressStep()
{
    HWND dialog = RequestWindow();
    shownEnded = latestEnded;
    ShowWorkDone(dialog, latestEnded, latestTotal);
    SetWindowTextA(dialog, CountedText(kQueueTitle, {latestEnded, latestTotal}).c_str());
}

void StopProgressSteps()
{
    if (progressTimer)
        KillTimer(nullptr, progressTimer);
    progressTimer = 0;
    shownEnded = -1;
}

void CALLBACK OnProgressTimer(HWND, UINT, UINT_PTR, DWORD)
{
    if (latestEnded == shownEnded) {
        KillTimer(nullptr, progressTimer);
        progressTimer = 0;
        return;
    }
    ShowProgressStep();
}

}  // namespace

void ShowQueueProgress(int ended, int total)
{
    latestEnded = ended;
    latestTotal = total;
    if (progressTimer)
        return;
    ShowProgressStep();
    progressTimer = SetTimer(nullptr, 0, kProgressStepMs, OnProgressTimer);
}

void ShowBestLoader(int row)
{
    SendDlgItemMessageA(RequestWindow(), IDC_TYPE, CB_SETCURSEL, row, 0);
}

void ShowQueueEnded(int endedByThemselves, int total)
{
    HWND dialog = RequestWindow();
    StopProgressSteps();
    WatchTapeImages(false);
    FollowQueueInPane(false);
    ShowQueueRunning(false);
    ShowWorkDone(dialog, endedByThemselves, total);
    ShowWorkEnded(dialog);
    SetWindowTextA(dialog, PROGRAM_TITLE);
}
