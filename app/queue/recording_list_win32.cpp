#include "app/queue/recording_list_win32.h"

#include <commctrl.h>

#include <string>

#include "app/queue/log_pane_win32.h"
#include "app/window/ansi_text.h"
#include "app/queue/queue_runs_win32.h"
#include "app/queue/request_platform_win32.h"
#include "app/window/resource.h"
#include "conversion/queue_platform.h"
#include "conversion/queue_request.h"
#include "conversion/report.h"
#include "conversion/request_platform.h"
#include "conversion/user_texts.h"

namespace {

enum Column { kRecording, kState, kImage, kBlocks, kData, kLength, kChecks, kColumns };

// The row whose report the pane shows, -1 none; and whether it has been
// following that row's output since it ran, and whose: its recording stays
// the same while the rows of ranked tries change order.
int paneRow = -1;
bool paneLive = false;
int paneEntry = -1;
// The followed run has ended and the pane has yet to complete its report.
bool paneToFinish = false;

constexpr UINT kPaneIntervalMs = 250;
// The most of a followed run's rest that the pane takes at a time once a
// queue's run has ended: the window has much else to do then, while a
// single run's goes in slices of the runner's size.
constexpr std::size_t kQueueFinishPiece = 64 * 1024;
UINT_PTR paneTimer = 0;

// The text for a column, kept until the list asks again.
std::wstring shownText;

HWND List()
{
    return GetDlgItem(RequestWindow(), IDC_RECORDINGS);
}

std::wstring FileNameOf(const std::wstring& path)
{
    std::size_t last = path.find_last_of(L"\\/:");
    return last == std::wstring::npos ? path : path.substr(last + 1);
}

std::wstring ColumnText(const QueueRow& row, int column)
{
    switch (column) {
    case kRecording:
        return row.loader.empty() ? FileNameOf(row.recording) : FromAnsi(row.loader.c_str());
    case kState:
        return FromAnsi(row.state.c_str());
    case kImage:
        return FileNameOf(row.image);
    case kBlocks:
        return FromAnsi(row.blocks.c_str());
    case kData:
        return FromAnsi(row.data.c_str());
    case kLength:
        return FromAnsi(row.length.c_str());
    case kChecks:
        return FromAnsi(row.checks.c_str());
    }
    return std::wstring();
}

int SelectedRow()
{
    return static_cast<int>(SendMessageW(List(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1),
                                         LVNI_SELECTED));
}

// The selected row, else the first unfinished one, else the one shown, else
// the last.
int PaneTarget()
{
    int selected = SelectedRow();
    if (selected >= 0)
        return selected;
    int unfinished = FirstUnfinishedRow();
    if (unfinished >= 0)
        return unfinished;
    return paneRow >= 0 ? paneRow : QueueRows() - 1;
}

// Before Go a row has no report: the pane keeps the queue's list.
void ShowInPane(int row)
{
    if (row < 0 || row >= QueueRows() || RecordingReport(row).empty())
        return;
    paneRow = row;
    paneToFinish = false;
    std::string text = std::string(BuildReportHead()) + RecordingReport(row);
    ReplaceLogText(text.c_str());
    QueueRow shown = QueueRowAt(row);
    paneLive = shown.running && shown.entry >= 0;
    paneEntry = paneLive ? shown.entry : -1;
    FollowRecording(paneEntry);
}

// The pane holds the start of the report of the run it followed, and the
// output it had taken before the end: the rest goes in a slice at a time.
void FinishPane()
{
    paneToFinish = false;
    FinishLogText(BuildReportHead(), paneEntry, HoldsSingleRun() ? kCaptureLimit : kQueueFinishPiece);
}

void CALLBACK OnPaneTimer(HWND, UINT, UINT_PTR, DWORD)
{
    if (!PaneMayWorkNow())
        return;
    int target = PaneTarget();
    if (target != paneRow)
        ShowInPane(target);
    else if (paneToFinish)
        FinishPane();
}

void SetClipboardText(HWND dialog, const std::wstring& text)
{
    if (!OpenClipboard(dialog))
        return;
    EmptyClipboard();
    std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        if (void* at = GlobalLock(memory)) {
            CopyMemory(at, text.c_str(), bytes);
            GlobalUnlock(memory);
            if (!SetClipboardData(CF_UNICODETEXT, memory))
                GlobalFree(memory);
        } else {
            GlobalFree(memory);
        }
    }
    CloseClipboard();
}

}  // namespace

void SetUpRecordingList(HWND dialog)
{
    HWND list = GetDlgItem(dialog, IDC_RECORDINGS);
    DWORD extended = LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP | LVS_EX_DOUBLEBUFFER;
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, extended, extended);
    RECT client = {};
    GetClientRect(list, &client);
    int width = client.right - client.left;
    // Figures are right-aligned, so that their digits line up.
    const struct {
        const wchar_t* title;
        int percent;
        int format;
    } columns[kColumns] = {
        {kRecordingColumn, 20, LVCFMT_LEFT}, {kStateColumn, 24, LVCFMT_LEFT},
        {kImageColumn, 20, LVCFMT_LEFT},     {kBlocksColumn, 7, LVCFMT_RIGHT},
        {kDataColumn, 9, LVCFMT_RIGHT},      {kLengthColumn, 8, LVCFMT_RIGHT},
        {kChecksColumn, 12, LVCFMT_LEFT}};
    // The last column takes what the others leave, so that the header ends
    // where the list does.
    int left = width;
    for (int i = 0; i < kColumns; ++i) {
        LVCOLUMNW column = {};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
        column.fmt = columns[i].format;
        column.pszText = const_cast<wchar_t*>(columns[i].title);
        column.cx = i + 1 < kColumns ? width * columns[i].percent / 100 : left;
        left -= column.cx;
        SendMessageW(list, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
    }
}

// A new queue: no row selected, the pane on none of it until a report is
// there to show, and none of the old reports' rest to take.
void ShowQueueRowsChanged()
{
    HWND list = List();
    paneRow = -1;
    paneLive = false;
    paneEntry = -1;
    paneToFinish = false;
    ForgetFinishedReport();
    FollowRecording(-1);
    LVITEMW none = {};
    none.stateMask = LVIS_SELECTED;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
    SendMessageW(list, LVM_SETITEMCOUNT, QueueRows(), 0);
    InvalidateRect(list, nullptr, TRUE);
}

void ShowEveryRowChanged()
{
    InvalidateRect(List(), nullptr, TRUE);
}

// The pane completes the report of the run it followed as it ends, and
// takes one that starts while shown. A long report's rest goes in slices
// (FinishLogText): in a queue the pane's timer starts them, after the starts
// that wait, unless the pane has moved on to another recording by then.
void ShowRowChanged(int row)
{
    SendMessageW(List(), LVM_REDRAWITEMS, row, row);
    if (paneRow == -1 && PaneTarget() == row) {
        ShowInPane(row);
        return;
    }
    if (row != paneRow)
        return;
    QueueRow shown = QueueRowAt(row);
    if (shown.finished && paneLive && !shown.outputLost) {
        paneLive = false;
        paneToFinish = true;
        FollowRecording(-1);
        if (!paneTimer)
            FinishPane();
    } else {
        ShowInPane(row);
    }
}

void QueueRunsEnded()
{
    PostMessageW(RequestWindow(), kQueueEndedMessage, 0, 0);
}

void FollowQueueInPane(bool running)
{
    if (running && !paneTimer)
        paneTimer = SetTimer(nullptr, 0, kPaneIntervalMs, OnPaneTimer);
    if (!running && paneTimer) {
        KillTimer(nullptr, paneTimer);
        paneTimer = 0;
    }
    if (!running && paneToFinish)
        FinishPane();
}

bool CompletingPane()
{
    if (paneToFinish)
        FinishPane();
    return FinishingLogText();
}

BOOL OnRecordingListNotify(HWND dialog, NMHDR& notice)
{
    switch (notice.code) {
    case LVN_GETDISPINFOW: {
        LVITEMW& item = reinterpret_cast<NMLVDISPINFOW&>(notice).item;
        if (!(item.mask & LVIF_TEXT) || item.iItem < 0 || item.iItem >= QueueRows())
            return TRUE;
        shownText = ColumnText(QueueRowAt(item.iItem), item.iSubItem);
        lstrcpynW(item.pszText, shownText.c_str(), item.cchTextMax);
        return TRUE;
    }
    case LVN_GETINFOTIPW: {
        NMLVGETINFOTIPW& tip = reinterpret_cast<NMLVGETINFOTIPW&>(notice);
        if (tip.iItem >= 0 && tip.iItem < QueueRows())
            lstrcpynW(tip.pszText, QueueRowAt(tip.iItem).recording.c_str(), tip.cchTextMax);
        return TRUE;
    }
    case LVN_ITEMCHANGED: {
        const NMLISTVIEW& change = reinterpret_cast<const NMLISTVIEW&>(notice);
        if ((change.uChanged & LVIF_STATE) &&
            ((change.uOldState ^ change.uNewState) & LVIS_SELECTED)) {
            int target = PaneTarget();
            if (target != paneRow)
                ShowInPane(target);
        }
        return TRUE;
    }
    case LVN_KEYDOWN: {
        const NMLVKEYDOWN& key = reinterpret_cast<const NMLVKEYDOWN&>(notice);
        if (key.wVKey == 'C' && GetKeyState(VK_CONTROL) < 0)
            CopyWholeReport(dialog);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

void ShowRecordingListMenu(HWND dialog, POINT screen)
{
    if (screen.x == -1 && screen.y == -1) {
        RECT place = {};
        GetWindowRect(List(), &place);
        screen = {place.left, place.top};
    }
    HMENU menu = CreatePopupMenu();
    if (!menu)
        return;
    AppendMenuW(menu, MF_STRING, IDM_COPY_REPORT, kCopyReport);
    TrackPopupMenu(menu, TPM_RIGHTBUTTON, screen.x, screen.y, 0, dialog, nullptr);
    DestroyMenu(menu);
}

void CopyWholeReport(HWND dialog)
{
    if (QueueRows() > 0 && !RecordingReport(0).empty()) {
        SetClipboardText(dialog, FromUtf8(WholeQueueReport().c_str()));
        return;
    }
    CompleteLogText();
    HWND pane = GetDlgItem(dialog, IDC_LOG);
    std::wstring text(GetWindowTextLengthW(pane) + 1, L'\0');
    text.resize(GetWindowTextW(pane, &text[0], static_cast<int>(text.size())));
    SetClipboardText(dialog, text);
}
