#include "app/dialog/main_dialog.h"

#include <string>

#include "conversion/app_state.h"
#include "app/window/ansi_text.h"
#include "app/open/converter_search.h"
#include "app/open/field_names.h"
#include "app/window/modal_guard.h"
#include "app/window/notice_box.h"
#include "app/window/progress_win32.h"
#include "app/open/open_from_shell.h"
#include "app/open/pickers.h"
#include "app/queue/log_pane_win32.h"
#include "app/queue/queue_view.h"
#include "app/queue/recording_list_win32.h"
#include "app/queue/request_platform_win32.h"
#include "app/window/resource.h"
#include "app/window/run_controls.h"
#include "app/window/window_fit.h"
#include "conversion/loader_table.h"
#include "conversion/queue_request.h"
#include "conversion/report.h"
#include "conversion/request_platform.h"
#include "conversion/text_area.h"
#include "conversion/user_texts.h"
#include "runner/console_runner.h"

namespace {

AppState appState;

// What the command line named, taken once when kTakeStartArguments comes:
// posted at WM_INITDIALOG, so that its notices show over the dialog, before
// the user can do anything.
const StartArguments* startArguments = nullptr;
constexpr UINT kTakeStartArguments = WM_APP;

// Set from Go until the request's closing notice is dismissed. The runner's
// notices have no owner, and any notice's message loop would hand the dialog
// a second Go, a Quit, a picker or a close meanwhile: all are ignored, but
// for Stop and Quit while the converter runs.
bool requestRunning = false;

// The focus when Go was pressed, given back when the request ends: an
// ownerless notice, or a click that came meanwhile, may have moved it.
HWND focusAtGo = nullptr;

// A queue that ends while a notice or question of ours is up closes once
// it has gone: this timer looks again.
constexpr UINT_PTR kQueueEndTimer = 1;
constexpr UINT kQueueEndLookMs = 50;

// The program's icon at the sizes the title bar (small) and Alt+Tab and the
// taskbar (big) ask for; the dialog holds them until it is destroyed.
HICON smallIcon = nullptr;
HICON bigIcon = nullptr;

HICON LoadProgramIcon(HWND dialog, int widthMetric, int heightMetric)
{
    auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(dialog, GWLP_HINSTANCE));
    // Not LR_SHARED: a shared icon comes back at the size of its first load.
    return static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_PROGRAM), IMAGE_ICON,
                                         GetSystemMetrics(widthMetric),
                                         GetSystemMetrics(heightMetric), 0));
}

// What Go, Quit, the pickers and a close may do now.
enum class InputMode {
    Idle,     // what they always do
    Running,  // the converter runs and nothing of ours is up: Go is Stop,
              // Quit and a close ask to stop and quit, the rest does nothing
    Busy,     // a notice or a picker of ours is up, or the request is at
              // work: nothing
};

InputMode CurrentInputMode()
{
    if (ModalUp::Any())
        return InputMode::Busy;
    if (ConverterRunning())
        return InputMode::Running;
    return requestRunning ? InputMode::Busy : InputMode::Idle;
}

// Where a pane's line ends, as the head's and each report's last lines do.
constexpr wchar_t kLineEnd[] = L"\r\n ";

// Whether the pane's text ends with a line's end: a queue's list, which the
// pane may still show after the queue, ends inside its last line.
bool PaneEndsALine(HWND pane)
{
    constexpr std::size_t kEndUnits = sizeof kLineEnd / sizeof kLineEnd[0] - 1;
    int length = GetWindowTextLengthW(pane);
    std::wstring text(length + 1, L'\0');
    text.resize(GetWindowTextW(pane, &text[0], length + 1));
    return text.size() >= kEndUnits && text.compare(text.size() - kEndUnits, kEndUnits, kLineEnd) == 0;
}

// A line where the pane's text ends that tells where varkelto.exe belongs:
// `says`, then the program's own folder. Behind the head at start, the first
// run's report replaces it; after a queue it follows what the pane shows, on
// a line of its own.
template <std::size_t N>
void ShowWhereTheConverterGoes(HWND dialog, const wchar_t (&says)[N])
{
    wchar_t folder[MAX_PATH];
    if (!ProgramFolder(folder))
        folder[0] = L'\0';
    CompleteLogText();
    HWND pane = GetDlgItem(dialog, IDC_LOG);
    wchar_t line[sizeof kLineEnd / sizeof kLineEnd[0] + N + MAX_PATH];
    line[0] = L'\0';
    if (!PaneEndsALine(pane))
        AppendText(line, kLineEnd);
    AppendText(line, says);
    AppendText(line, folder);
    int end = GetWindowTextLengthW(pane);
    SendMessageW(pane, EM_SETSEL, end, end);
    SendMessageW(pane, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(line));
    SendMessageW(pane, EM_SETSEL, 0, 0);
}

void OnInitDialog(HWND dialog, const StartArguments* named)
{
    SetRequestWindow(dialog);

    smallIcon = LoadProgramIcon(dialog, SM_CXSMICON, SM_CYSMICON);
    bigIcon = LoadProgramIcon(dialog, SM_CXICON, SM_CYICON);
    SendMessageW(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon));
    SendMessageW(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon));

    HWND typeList = GetDlgItem(dialog, IDC_TYPE);
    for (const LoaderEntry& entry : LoaderTable)
        SendMessageA(typeList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.label));
    // Not a loader: all of them, one after another.
    SendMessageA(typeList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kEveryLoaderLabel));
    SendMessageA(typeList, CB_SETCURSEL, appState.loaderIndex, 0);

    SetDlgItemTextA(dialog, IDC_LOG, BuildReportHead());
    ShowNoWork(dialog);
    SetUpRecordingList(dialog);
    RememberDesignedLayout(dialog);

    if (!ConverterFound())
        ShowWhereTheConverterGoes(dialog, kConverterMissing);

    DragAcceptFiles(dialog, TRUE);
    startArguments = named;
    if (startArguments)
        PostMessageW(dialog, kTakeStartArguments, 0, 0);
}

void OnTakeStartArguments(HWND dialog)
{
    if (!startArguments)
        return;
    const StartArguments& named = *startArguments;
    startArguments = nullptr;
    TakeStartArguments(dialog, appState, named);
}

void OnDestroy()
{
    DestroyIcon(smallIcon);
    DestroyIcon(bigIcon);
    smallIcon = nullptr;
    bigIcon = nullptr;
}

// The controls follow the new client area; minimised, they stay as they were.
BOOL OnSize(HWND dialog, WPARAM kind, LPARAM size)
{
    if (kind != SIZE_MINIMIZED)
        FitControlsToClient(dialog, LOWORD(size), HIWORD(size));
    return TRUE;
}

// Reads a field once, as the user's text, and converts it once into the
// ANSI form the converter will receive, which says whether it is exact and
// whether it fits. One unit more than a path: a longer text, cut there,
// still needs more than 259 bytes in any code page and shows as too long.
PathField ReadField(HWND dialog, int id, std::wstring& typedText)
{
    wchar_t typed[kPathSize + 1];
    GetDlgItemTextW(dialog, id, typed, kPathSize + 1);
    typedText = typed;
    PathField field;
    field.form = ToAnsi(typed, field.text);
    return field;
}

FieldToFix OnGo(HWND dialog)
{
    int selection = static_cast<int>(SendDlgItemMessageA(dialog, IDC_TYPE, CB_GETCURSEL, 0, 0));
    // Go replaces the model's reports, and its questions' message loops run
    // the pane's timer: the pane has the last report whole first.
    CompleteLogText();
    // With a queue loaded the fields only tell of it.
    if (!appState.queue.recordings.empty()) {
        QueueRequest(appState, selection);
        return FieldToFix::None;
    }
    // A single run is a queue of one: its Go replaces the list too.
    std::wstring sourceName;
    std::wstring destinationName;
    PathField source = ReadField(dialog, IDC_SOURCE, sourceName);
    PathField destination = ReadField(dialog, IDC_DEST, destinationName);
    return SingleRequest(appState, source, destination, sourceName, destinationName, selection);
}

int FieldId(FieldToFix field)
{
    return field == FieldToFix::Source ? IDC_SOURCE : IDC_DEST;
}

// What ends every request, once its run or the queue's last has ended and
// its closing notice has gone.
void EndRequest(HWND dialog, FieldToFix field)
{
    // Drops are taken again: RunOneRequest refused them while it worked.
    DragAcceptFiles(dialog, TRUE);
    requestRunning = false;
    if (QuittingAfterRun()) {
        EndDialog(dialog, 0);
        return;
    }
    LeaveRunLook(dialog);
    // Its report replaced the start's line; it ends by saying the same.
    if (field == FieldToFix::None && ConverterNotStarted())
        ShowWhereTheConverterGoes(dialog, kCantStartConverter);
    if (field != FieldToFix::None) {
        // The dialog's own focus move selects the field's text as Tab does,
        // so the user's next keys replace it.
        SendMessageW(dialog, WM_NEXTDLGCTL,
                     reinterpret_cast<WPARAM>(GetDlgItem(dialog, FieldId(field))), TRUE);
    } else if (IsWindow(focusAtGo)) {
        SetFocus(focusAtGo);
    }
}

// Go returns once the converters' starts are asked for; the rest comes from
// the runner's window, and the end by kQueueEndedMessage.
void RunOneRequest(HWND dialog)
{
    focusAtGo = GetFocus();
    requestRunning = true;
    // A drop is refused until the request has ended, so that the pointer
    // says so.
    DragAcceptFiles(dialog, FALSE);
    BeginRequest();
    FieldToFix field = OnGo(dialog);
    if (!QueueInProgress())
        EndRequest(dialog, field);
}

void OnQueueEnded(HWND dialog)
{
    if (ModalUp::Any()) {
        SetTimer(dialog, kQueueEndTimer, kQueueEndLookMs, nullptr);
        return;
    }
    // The closing notice comes once the pane holds the whole report; the
    // window answers between the pane's slices meanwhile.
    if (QueueInProgress() && !QuittingAfterRun() && CompletingPane()) {
        SetTimer(dialog, kQueueEndTimer, USER_TIMER_MINIMUM, nullptr);
        return;
    }
    KillTimer(dialog, kQueueEndTimer);
    if (!QueueInProgress())
        return;
    FinishQueue();
    EndRequest(dialog, FieldToFix::None);
}

// No is the default, so that a double click on Go or a stray Enter never
// stops a run.
bool UserSaysYes(HWND dialog, const char* question)
{
    return ShowNoticeBox(dialog, FromAnsi(question), kStopCaption,
                         MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

// Yes ends the converter and all it started. Had the converter ended by
// itself meanwhile, the run ends as any run does; a Quit quits either way.
void AskToStop(HWND dialog, bool quit)
{
    bool queue = !HoldsSingleRun();
    const char* question = queue ? (quit ? kStopQueueAndQuitQuestion : kStopQueueQuestion)
                                 : (quit ? kStopAndQuitQuestion : kStopQuestion);
    if (!UserSaysYes(dialog, question))
        return;
    StopQueue();
    if (quit)
        QuitAfterRun();
}

BOOL OnCommandWhileRunning(HWND dialog, WORD id)
{
    if (id == IDC_GO)
        AskToStop(dialog, false);
    else if (id == IDC_QUIT)
        AskToStop(dialog, true);
    return TRUE;
}

BOOL OnCommandWhenIdle(HWND dialog, WORD id)
{
    switch (id) {
    case IDC_GO:
        RunOneRequest(dialog);
        return TRUE;
    case IDC_QUIT:
        EndDialog(dialog, 0);
        return TRUE;
    case IDC_BROWSE_SOURCE: {
        ModalUp up;
        PickSource(dialog, appState);
        return TRUE;
    }
    case IDC_BROWSE_DEST: {
        ModalUp up;
        if (appState.queue.recordings.empty())
            PickDestination(dialog, appState);
        else
            PickImageFolder(dialog, appState);
        return TRUE;
    }
    default:
        // Includes IDOK and IDCANCEL: Enter and Esc leave the dialog open.
        return FALSE;
    }
}

BOOL OnCommand(HWND dialog, WORD id, WORD code)
{
    // Reading the report changes nothing: at any time.
    if (id == IDM_COPY_REPORT) {
        CopyWholeReport(dialog);
        return TRUE;
    }
    // The fields' own notices: a changed Source may change the Destination.
    if (code == EN_CHANGE && (id == IDC_SOURCE || id == IDC_DEST)) {
        OnFieldEdited(dialog, appState, id);
        return TRUE;
    }
    switch (CurrentInputMode()) {
    case InputMode::Idle:
        return OnCommandWhenIdle(dialog, id);
    case InputMode::Running:
        return OnCommandWhileRunning(dialog, id);
    case InputMode::Busy:
        return TRUE;
    }
    return TRUE;
}

void OnClose(HWND dialog)
{
    // The log pane, a multiline edit, posts WM_CLOSE for Esc; Esc must not
    // close the dialog and lose the report. The close box, Alt+F4 and the
    // system menu come with Esc up.
    if (GetKeyState(VK_ESCAPE) < 0)
        return;
    switch (CurrentInputMode()) {
    case InputMode::Idle:
        EndDialog(dialog, 0);
        break;
    case InputMode::Running:
        AskToStop(dialog, true);
        break;
    case InputMode::Busy:
        break;
    }
}

// A drop is taken only when a click on "..." would be: never while the
// converter runs, nor while a notice or a picker of ours is up. It is ended
// whatever became of it.
void OnDropFiles(HWND dialog, HDROP drop)
{
    if (CurrentInputMode() == InputMode::Idle)
        TakeDroppedFiles(dialog, appState, drop);
    DragFinish(drop);
}

// The pointer over the dialog while the converter runs: the window answers,
// and work goes on behind it.
BOOL OnSetCursor(HWND dialog, short hitTest)
{
    if (!ConverterRunning() || (hitTest != HTCLIENT && hitTest != HTERROR))
        return FALSE;
    SetCursor(LoadCursorA(nullptr, IDC_APPSTARTING));
    SetWindowLongPtrA(dialog, DWLP_MSGRESULT, TRUE);
    return TRUE;
}

// Logoff or shutdown: the system ends the program once this is answered, so
// a run's stop and clean-up are done first, and cannot wait for the run's
// own end. Whatever else is up then, a question, a notice or a picker, the
// program ends too, as the system would end it: nothing is asked or said.
void OnEndSession(bool ending)
{
    if (!ending)
        return;
    EndQueueForSessionEnd();
    ReplyMessage(0);
    ExitProcess(0);
}

}  // namespace

INT_PTR CALLBACK MainDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        OnInitDialog(window, reinterpret_cast<const StartArguments*>(lParam));
        return TRUE;
    case WM_COMMAND:
        return OnCommand(window, LOWORD(wParam), HIWORD(wParam));
    case WM_CLOSE:
        OnClose(window);
        return TRUE;
    case WM_DESTROY:
        OnDestroy();
        return FALSE;
    case WM_SIZE:
        return OnSize(window, wParam, lParam);
    case WM_GETMINMAXINFO:
        KeepDesignedMinimum(*reinterpret_cast<MINMAXINFO*>(lParam));
        return TRUE;
    case WM_WINDOWPOSCHANGING:
        HoldDesignedMinimum(window, *reinterpret_cast<const WINDOWPOS*>(lParam));
        return FALSE;
    case WM_DPICHANGED:
        FollowDpi(window, HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return TRUE;
    case WM_SETCURSOR:
        return OnSetCursor(window, static_cast<short>(LOWORD(lParam)));
    case WM_DROPFILES:
        OnDropFiles(window, reinterpret_cast<HDROP>(wParam));
        return TRUE;
    case kTakeStartArguments:
        OnTakeStartArguments(window);
        return TRUE;
    case kQueueEndedMessage:
        OnQueueEnded(window);
        return TRUE;
    case WM_TIMER:
        if (wParam != kQueueEndTimer)
            return FALSE;
        OnQueueEnded(window);
        return TRUE;
    case WM_NOTIFY: {
        auto& notice = *reinterpret_cast<NMHDR*>(lParam);
        if (notice.idFrom != IDC_RECORDINGS)
            return FALSE;
        return OnRecordingListNotify(window, notice);
    }
    case WM_CONTEXTMENU:
        if (reinterpret_cast<HWND>(wParam) != GetDlgItem(window, IDC_RECORDINGS))
            return FALSE;
        ShowRecordingListMenu(window, {static_cast<short>(LOWORD(lParam)),
                                       static_cast<short>(HIWORD(lParam))});
        return TRUE;
    // The session may end at once, during a run too: nothing is asked and
    // nothing holds it up.
    case WM_QUERYENDSESSION:
        SetWindowLongPtrA(window, DWLP_MSGRESULT, TRUE);
        return TRUE;
    case WM_ENDSESSION:
        OnEndSession(wParam != FALSE);
        SetWindowLongPtrA(window, DWLP_MSGRESULT, 0);
        return TRUE;
    default:
        return FALSE;
    }
}
