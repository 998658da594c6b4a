#include "app/queue/log_pane_win32.h"

#include <cstring>
#include <string>

#include "app/queue/request_platform_win32.h"
#include "app/window/ansi_text.h"
#include "app/window/resource.h"
#include "conversion/console_text.h"
#include "conversion/queue_request.h"
#include "conversion/request_platform.h"
#include "conversion/whole_characters.h"

namespace {

// How far the pane has got: the bytes of the report before the output, and
// how many bytes of the output it has taken; once the output's zero byte has
// come, nothing after it is shown, as the report ends there too.
std::size_t paneReportBytes = 0;
std::size_t paneOutputBytes = 0;
bool paneOutputEnded = false;

// The output as the pane shows it, in UTF-8, each line in its last state,
// and what of it the pane has been given. Only the last line can still
// change: the pane is rewritten from where it starts at most, so its place in
// the pane is kept in the pane's own units, UTF-16 characters.
char paneOutput[kUtf8PerAnsiByte * kCaptureLimit + 1];
ConsoleText paneText(paneOutput, sizeof paneOutput, false);
std::size_t paneSeenBytes = 0;
std::size_t paneLineBytes = 0;
int paneLineUnits = 0;
// Where the output starts in the pane, in its units.
int paneOutputUnits = 0;

// The edit control's line building takes time with the number of lines it
// is given, more per line under load: each step of the pane takes as many
// lines as fit in kStepMs at the cost per line its last sizeable step took,
// at most as many as the runner shows at once. The first guess is 3-byte
// lines with nothing else running under Wine, about 8 microseconds each.
constexpr double kStepMs = 25;
constexpr std::size_t kFewestLinesAtOnce = 256;
double paneMsPerLine = 0.008;

// A finished report's rest that the pane has yet to take: recording
// `finishEntry`'s report from `finishFrom` on, -1 none, a slice at each tick
// of its timer, the window answering between slices: at most a step's lines
// and `finishSliceBytes`. Each slice reads the report where the model holds
// it then: it may have grown, and moved, since the last.
std::size_t finishSliceBytes = kCaptureLimit;
int finishEntry = -1;
std::size_t finishFrom = 0;
std::size_t finishHeadBytes = 0;
// The next slice goes in place of the pane's text from `finishAt` on: the
// first from the first character that differs, the others at the end.
int finishAt = 0;
UINT_PTR finishTimer = 0;

std::size_t LinesPerStep()
{
    double lines = kStepMs / paneMsPerLine;
    if (lines < kFewestLinesAtOnce)
        return kFewestLinesAtOnce;
    if (lines > kShownLinesAtOnce)
        return kShownLinesAtOnce;
    return static_cast<std::size_t>(lines);
}

// The length of the start of `text` that ends after its `lines`-th line, or
// `length` if it holds no more.
std::size_t LinesLength(const char* text, std::size_t length, std::size_t lines)
{
    const char* from = text;
    const char* last = text + length;
    for (; lines > 0; --lines) {
        const void* lineEnd = std::memchr(from, '\n', static_cast<std::size_t>(last - from));
        if (!lineEnd)
            return length;
        from = static_cast<const char*>(lineEnd) + 1;
    }
    return static_cast<std::size_t>(from - text);
}

std::size_t LineCount(const char* text, std::size_t length)
{
    std::size_t lines = 0;
    for (const char* last = text + length; text < last; ++text)
        lines += *text == '\n';
    return lines;
}

double NowMs()
{
    LARGE_INTEGER frequency;
    LARGE_INTEGER count;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&count);
    return static_cast<double>(count.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// Under Wine every change to the visible pane's text draws its scroll bars
// at once: a fixed 20-40 ms, and 150-200 ms with 16 converters flooding
// their output; hidden, under 2 ms. Hidden without a redraw, the dialog does
// not erase where the pane was, and the old text stays on screen until the
// new one is painted over it, once, scroll bars and all. Unlike ShowWindow,
// SetWindowPos leaves the focus where it is.
const UINT kInPlace = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW;

void HidePane(HWND pane)
{
    SetWindowPos(pane, nullptr, 0, 0, 0, 0, kInPlace | SWP_HIDEWINDOW);
}

void ShowPaneAgain(HWND pane)
{
    SetWindowPos(pane, nullptr, 0, 0, 0, 0, kInPlace | SWP_SHOWWINDOW);
    RedrawWindow(pane, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
}

// The pane's units that `length` bytes of UTF-8, whole characters, take.
int PaneUnits(const char* text, std::size_t length)
{
    if (length == 0)
        return 0;
    return MultiByteToWideChar(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0);
}

// Puts the `length` bytes of `text`, whole characters in UTF-8, in place of
// the pane's text from `at` on. The pane follows the end unless the user has
// scrolled up to read; their selection stays as it was. What it cost goes
// into the next step's size. `text` may be the model's report: it is read
// before the pane is sent anything, whose answers might change the report.
void ReplacePaneFrom(int at, const char* text, std::size_t length)
{
    double start = NowMs();
    std::size_t lines = LineCount(text, length);
    std::wstring wide = FromUtf8(text, length);
    HWND pane = GetDlgItem(RequestWindow(), IDC_LOG);
    SCROLLINFO bar = {};
    bar.cbSize = sizeof bar;
    bar.fMask = SIF_ALL;
    bool atEnd = !GetScrollInfo(pane, SB_VERT, &bar) ||
                 bar.nPos + static_cast<int>(bar.nPage) > bar.nMax;
    LRESULT firstLine = SendMessageA(pane, EM_GETFIRSTVISIBLELINE, 0, 0);
    DWORD selectionStart = 0;
    DWORD selectionEnd = 0;
    SendMessageA(pane, EM_GETSEL, reinterpret_cast<WPARAM>(&selectionStart),
                 reinterpret_cast<LPARAM>(&selectionEnd));

    HidePane(pane);
    SendMessageA(pane, EM_SETSEL, at, GetWindowTextLengthW(pane));
    SendMessageW(pane, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(wide.c_str()));

    // Under Wine setting the selection scrolls it into view: the scrolling
    // comes after.
    SendMessageA(pane, EM_SETSEL, selectionStart, selectionEnd);
    if (atEnd) {
        SendMessageA(pane, WM_VSCROLL, SB_BOTTOM, 0);
    } else {
        LRESULT nowFirst = SendMessageA(pane, EM_GETFIRSTVISIBLELINE, 0, 0);
        SendMessageA(pane, EM_LINESCROLL, 0, firstLine - nowFirst);
    }
    ShowPaneAgain(pane);
    if (lines >= kFewestLinesAtOnce)
        paneMsPerLine = (NowMs() - start) / static_cast<double>(lines);
}

// Gives the pane what changed in the output's text since it last looked.
void ShowPaneChanges()
{
    std::size_t changed = paneText.ChangedFrom();
    if (changed == paneText.Length())
        return;
    // Output that only adds goes behind the pane's end, which is the
    // output's end while the converter runs: the pane is read-only then.
    HWND pane = GetDlgItem(RequestWindow(), IDC_LOG);
    int at = changed == paneSeenBytes
                 ? GetWindowTextLengthW(pane)
                 : paneLineUnits + PaneUnits(paneOutput + paneLineBytes, changed - paneLineBytes);
    ReplacePaneFrom(at, paneOutput + changed, paneText.Length() - changed);
    std::size_t lineStart = paneText.LineStart();
    if (lineStart != paneLineBytes) {
        paneLineUnits = at + PaneUnits(paneOutput + changed, lineStart - changed);
        paneLineBytes = lineStart;
    }
    paneText.MarkSeen();
    paneSeenBytes = paneText.Length();
}

// The pane holds a report of `reportBytes` and no output yet.
void StartPaneOutput(std::size_t reportBytes)
{
    paneReportBytes = reportBytes;
    paneOutputBytes = 0;
    paneOutputEnded = false;
    paneOutput[0] = '\0';
    paneText = ConsoleText(paneOutput, sizeof paneOutput, AnsiIsUtf8());
    paneSeenBytes = 0;
    paneLineBytes = 0;
    paneLineUnits = GetWindowTextLengthW(GetDlgItem(RequestWindow(), IDC_LOG));
    paneOutputUnits = paneLineUnits;
}

// Where the slice of `text` that starts at `from` ends: after whole
// characters only, at most finishSliceBytes of them, or after a step's
// lines.
std::size_t FinishSliceEnd(const std::string& text, std::size_t from)
{
    std::size_t most = LinesPerStep();
    std::size_t end = from;
    std::size_t lines = 0;
    while (end < text.size() && end - from < finishSliceBytes && lines < most) {
        std::size_t length = CharacterLength(text.data() + end, text.size() - end, true);
        if (length == 0)
            return text.size();
        if (end - from + length > finishSliceBytes && end > from)
            break;
        if (text[end] == '\n')
            ++lines;
        end += length;
    }
    return end;
}

void StopFinishing()
{
    if (finishTimer) {
        KillTimer(nullptr, finishTimer);
        finishTimer = 0;
    }
    finishEntry = -1;
    finishFrom = 0;
}

// The report the pane is finishing, as the model holds it now; null when
// there is none, or the model no longer holds as much of it as the pane.
const std::string* ReportToFinish()
{
    if (finishEntry < 0)
        return nullptr;
    const std::string* report = EntryReport(finishEntry);
    return report && report->size() >= finishFrom ? report : nullptr;
}

// Gives the pane the next slice of the finished report's rest, or all of it;
// after the last, the pane holds the report whole.
void ShowFinishSlice(bool whole)
{
    const std::string* report = ReportToFinish();
    if (!report) {
        StopFinishing();
        return;
    }
    std::size_t end = whole ? report->size() : FinishSliceEnd(*report, finishFrom);
    ReplacePaneFrom(finishAt, report->data() + finishFrom, end - finishFrom);
    finishFrom = end;
    finishAt = GetWindowTextLengthW(GetDlgItem(RequestWindow(), IDC_LOG));
    report = ReportToFinish();
    if (report && finishFrom == report->size()) {
        std::size_t reportBytes = finishHeadBytes + report->size();
        StopFinishing();
        StartPaneOutput(reportBytes);
    }
}

void CALLBACK OnFinishTimer(HWND, UINT, UINT_PTR, DWORD)
{
    if (finishEntry >= 0)
        ShowFinishSlice(false);
}

}  // namespace

void ReplaceLogText(const char* text)
{
    StopFinishing();
    HWND pane = GetDlgItem(RequestWindow(), IDC_LOG);
    HidePane(pane);
    // Emptied first, the pane frees the old report before it takes the new
    // one instead of holding both at once.
    SetWindowTextW(pane, L"");
    SetWindowTextW(pane, FromUtf8(text).c_str());
    // A report longer than the pane shows its end, where the output will
    // come: the pane follows the end from there (ReplacePaneFrom).
    SendMessageA(pane, WM_VSCROLL, SB_BOTTOM, 0);
    ShowPaneAgain(pane);
    StartPaneOutput(std::strlen(text));
}

std::size_t ShowLiveOutput(const char* captured, std::size_t filled, std::size_t most)
{
    CompleteLogText();
    if (paneOutputEnded || filled <= paneOutputBytes)
        return filled;
    if (filled - paneOutputBytes > most)
        filled = paneOutputBytes + most;
    const char* from = captured + paneOutputBytes;
    std::size_t length = filled - paneOutputBytes;
    if (const void* zero = std::memchr(from, '\0', length)) {
        length = static_cast<const char*>(zero) - from;
        paneOutputEnded = true;
    }
    std::size_t stepLength = LinesLength(from, length, LinesPerStep());
    if (stepLength < length) {
        length = stepLength;
        paneOutputEnded = false;
    }
    paneText.Take(from, length);
    if (paneOutputEnded)
        paneText.End();
    paneOutputBytes += length;
    ShowPaneChanges();
    return paneOutputEnded ? filled : paneOutputBytes;
}

void FinishLogText(const char* head, int entry, std::size_t most)
{
    CompleteLogText();
    const std::string* finished = EntryReport(entry);
    if (!finished)
        return;
    const char* report = finished->c_str();
    // The pane holds the report's start, then the output as it came, which
    // may differ from the output's end only in its last line: it is
    // rewritten from the first character that differs, then the rest goes
    // in a slice at a time.
    std::size_t headBytes = std::strlen(head);
    const char* output = report + (paneReportBytes - headBytes);
    std::size_t same = paneLineBytes;
    while (same < paneSeenBytes && output[same] != '\0') {
        std::size_t next = same + CharacterLength(paneOutput + same, paneSeenBytes - same, true);
        if (next == same || std::memcmp(output + same, paneOutput + same, next - same) != 0)
            break;
        same = next;
    }
    std::size_t reportBytes = headBytes + finished->size();
    int at = paneLineUnits + PaneUnits(paneOutput + paneLineBytes, same - paneLineBytes);
    if (output[same] == '\0') {
        if (same < paneSeenBytes)
            ReplacePaneFrom(at, "", 0);
        StartPaneOutput(reportBytes);
        return;
    }
    // Its first slice comes with the timer's first tick, after the ends
    // and starts that wait now.
    finishEntry = entry;
    finishFrom = static_cast<std::size_t>(output + same - report);
    finishHeadBytes = headBytes;
    finishAt = at;
    finishSliceBytes = most;
    finishTimer = SetTimer(nullptr, 0, USER_TIMER_MINIMUM, OnFinishTimer);
    if (!finishTimer)
        CompleteLogText();
}

bool FinishingLogText()
{
    return finishEntry >= 0;
}

void CompleteLogText()
{
    if (finishEntry >= 0)
        ShowFinishSlice(true);
}

void ForgetFinishedReport()
{
    StopFinishing();
}
