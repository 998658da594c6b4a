// Times the program's ReplaceLogText against the way it replaced the log
// pane's text before: two SetDlgItemTextA calls on the visible pane, the
// first emptying it. Both run on the program's own dialog, visible, and each
// replacement is timed until the dialog has painted it. What is painted
// shows what the user could see of a replacement: the dialog erasing the
// pane's place would show as the pane blinking out.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/queue/log_pane_win32.h"
#include "app/queue/request_platform_win32.h"
#include "app/window/resource.h"
#include "bench/bench_timing.h"
#include "bench/program_dialog.h"
#include "conversion/report.h"
#include "conversion/request_platform.h"
#include "tests/fixture/fixture_pattern.h"

namespace {

constexpr int kRuns = 15;

struct Paints {
    int dialogErases = 0;
    int panePaints = 0;
};
Paints paints;
WNDPROC editProcedure;

INT_PTR CALLBACK CountingDialogProc(HWND, UINT message, WPARAM, LPARAM)
{
    if (message == WM_ERASEBKGND)
        ++paints.dialogErases;
    return message == WM_INITDIALOG;
}

LRESULT CALLBACK CountingPaneProc(HWND pane, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT)
        ++paints.panePaints;
    return CallWindowProcA(editProcedure, pane, message, wParam, lParam);
}

void PumpMessages()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

void OldWay(HWND dialog, const char* text)
{
    SetDlgItemTextA(dialog, IDC_LOG, "");
    SetDlgItemTextA(dialog, IDC_LOG, text);
}

void NewWay(HWND, const char* text)
{
    ReplaceLogText(text);
}

using Way = void (*)(HWND dialog, const char* text);
const Way kWays[] = {OldWay, NewWay};
constexpr std::size_t kWayCount = sizeof kWays / sizeof kWays[0];

struct Figures {
    std::vector<double> ms;
    Paints paints;
};

// The pane holds a report of the same size already, as on a second Go.
void TimeReplacement(HWND dialog, Way replace, const std::string& report, Figures& figures)
{
    SetDlgItemTextA(dialog, IDC_LOG, report.c_str());
    PumpMessages();

    paints = Paints();
    double start = NowMs();
    replace(dialog, report.c_str());
    RedrawWindow(dialog, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    figures.ms.push_back(NowMs() - start);
    figures.paints = paints;
}

std::string Report(std::size_t outputBytes)
{
    return std::string(BuildReportHead()) + "Source : in.wav" + kLineBreak +
           "Destination : out.cdt" + kLineBreak + "Switch : " + kLineBreak + "tmp file : " +
           kParagraphBreak + "varkelto.exe  \"in.wav\" \"out.cdt\"" + kParagraphBreak +
           FixturePattern(outputBytes);
}

}  // namespace

int main()
{
    HWND dialog = OpenProgramDialog(CountingDialogProc);
    HWND pane = dialog ? GetDlgItem(dialog, IDC_LOG) : nullptr;
    if (!pane) {
        std::fprintf(stderr, "bench: can't open the program's dialog\n");
        return 1;
    }
    editProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(pane, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CountingPaneProc)));
    SetRequestWindow(dialog);
    PumpMessages();

    const std::size_t outputs[] = {0, 409600};
    std::printf("Replacing the log pane's text: the program's way against the old one\n");
    std::printf("(median ms of %d runs each, interleaved, until painted; for one\n", kRuns);
    std::printf(" replacement, how often the dialog erased and the pane painted)\n\n");
    std::printf("  %-14s %8s %8s %18s %18s\n", "output bytes", "old ms", "new ms",
                "old erases/paints", "new erases/paints");
    for (std::size_t output : outputs) {
        std::string report = Report(output);
        Figures figures[kWayCount];
        for (int run = 0; run < kRuns; ++run) {
            for (std::size_t w = 0; w < kWayCount; ++w) {
                // Whichever goes second finds the pane warmer: swap the order each run.
                std::size_t way = run % 2 ? kWayCount - 1 - w : w;
                TimeReplacement(dialog, kWays[way], report, figures[way]);
            }
        }
        std::printf("  %-14zu %8.1f %8.1f", output, Median(figures[0].ms), Median(figures[1].ms));
        for (const Figures& way : figures) {
            char counts[32];
            std::snprintf(counts, sizeof counts, "%d / %d", way.paints.dialogErases,
                          way.paints.panePaints);
            std::printf(" %18s", counts);
        }
        std::printf("\n");
    }
    DestroyWindow(dialog);
    return 0;
}
