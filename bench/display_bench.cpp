// Times how long the log pane takes to show a full report, for converter
// output of three shapes and a range of sizes. The pane is the program's own:
// its dialog template and manifest are read from the built varkeltogui.exe,
// so the bench measures whatever the program ships. With "wrapping" a twin of
// the pane that wraps words (no ES_AUTOHSCROLL | WS_HSCROLL) shows what
// wrapping costs; its long lines take minutes, so it runs only when asked.
//   display_bench [wrapping]
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/window/resource.h"
#include "bench/bench_timing.h"
#include "bench/program_dialog.h"
#include "conversion/report.h"

namespace {

// The three shapes are made of the same 80-byte pieces, 78 letters each, and
// differ only in how a piece ends.
struct OutputShape {
    const char* name;
    char end[3];
};

const OutputShape kShapes[] = {
    {"(a) CRLF lines", "\r\n"},
    {"(b) CR progress", " \r"},
    {"(c) one line", "  "},
};
constexpr std::size_t kShapeCount = sizeof kShapes / sizeof kShapes[0];

const std::size_t kSizes[] = {1024, 2048, 4096, 8192, 16384, 32768, 65536, 131072, 409600};
constexpr std::size_t kSizeCount = sizeof kSizes / sizeof kSizes[0];

// Quick cells get several runs for their median; a single fill of a long
// wrapped line takes minutes, and one run of it is enough to see that.
constexpr int kMaxRuns = 7;
constexpr double kCellBudgetMs = 3000;

std::string MakeOutput(const OutputShape& shape, std::size_t bytes)
{
    std::string output(bytes, '\0');
    for (std::size_t i = 0; i < bytes; ++i) {
        std::size_t column = i % 80;
        output[i] = column < 78 ? static_cast<char>('a' + (i / 80 + column) % 26)
                                : shape.end[column - 78];
    }
    return output;
}

void PumpMessages()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

INT_PTR CALLBACK BenchDialogProc(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG;
}

// A single run's report: the head, its input lines and command line, the
// output.
std::string Report(const std::string& output)
{
    return std::string(BuildReportHead()) +
           "Source : C:\\tapes\\game.wav\r\n Destination : C:\\tapes\\game.cdt\r\n "
           "Switch : \r\n tmp file : \r\n \r\n "
           "varkelto.exe  \"C:\\tapes\\game.wav\" \"C:\\tapes\\game.cdt\"\r\n \r\n " +
           output;
}

// Each fill starts from the pane as the program opens it, with the head
// only; until the pane has painted, the user has not seen the report.
double TimeReport(HWND pane, const std::string& output)
{
    SetWindowTextA(pane, BuildReportHead());
    PumpMessages();
    std::string report = Report(output);
    double start = NowMs();
    SetWindowTextA(pane, report.c_str());
    UpdateWindow(pane);
    double fillMs = NowMs() - start;
    PumpMessages();
    return fillMs;
}

// The log pane's twin, in the same place with the same font, that wraps
// words instead of scrolling sideways.
HWND CreateWrappingTwin(HWND dialog, HWND pane)
{
    RECT place;
    GetWindowRect(pane, &place);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
    DWORD style = static_cast<DWORD>(GetWindowLongA(pane, GWL_STYLE)) & ~(ES_AUTOHSCROLL | WS_HSCROLL);
    DWORD extendedStyle = static_cast<DWORD>(GetWindowLongA(pane, GWL_EXSTYLE));
    HWND twin = CreateWindowExA(extendedStyle, "Edit", "", style & ~WS_VISIBLE, place.left,
                                place.top, place.right - place.left, place.bottom - place.top,
                                dialog, nullptr, GetModuleHandleA(nullptr), nullptr);
    SendMessageA(twin, WM_SETFONT, SendMessageA(pane, WM_GETFONT, 0, 0), FALSE);
    return twin;
}

// The library whose edit control the pane is: the manifest asks for the
// common controls 6, which bring an edit control of their own.
std::string EditControlLibrary(HWND pane)
{
    auto procedure = reinterpret_cast<LPCSTR>(GetWindowLongPtrW(pane, GWLP_WNDPROC));
    HMODULE library = nullptr;
    char path[MAX_PATH] = "user32.dll";
    if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                               GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           procedure, &library))
        GetModuleFileNameA(library, path, sizeof path);
    return path;
}

// How many characters of the pane's font fit on one of its lines: longer
// lines are the ones it wraps.
int LineWidthInCharacters(HWND pane)
{
    RECT format;
    SendMessageA(pane, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    HDC context = GetDC(pane);
    auto font = reinterpret_cast<HGDIOBJ>(SendMessageA(pane, WM_GETFONT, 0, 0));
    HGDIOBJ previous = SelectObject(context, font);
    TEXTMETRICA metrics;
    GetTextMetricsA(context, &metrics);
    SelectObject(context, previous);
    ReleaseDC(pane, context);
    return (format.right - format.left) / metrics.tmAveCharWidth;
}

struct PaneFigures {
    const char* name;
    HWND pane;
    double ms[kSizeCount][kShapeCount];
    std::size_t runs[kSizeCount][kShapeCount];
};

void MeasurePane(PaneFigures& pane, HWND other)
{
    ShowWindow(other, SW_HIDE);
    ShowWindow(pane.pane, SW_SHOW);
    for (std::size_t s = 0; s < kSizeCount; ++s) {
        std::vector<std::string> outputs;
        for (const OutputShape& shape : kShapes)
            outputs.push_back(MakeOutput(shape, kSizes[s]));
        std::vector<double> runs[kShapeCount];
        double spent[kShapeCount] = {};
        // The shapes take turns, so the ratios to (a) come from the same minutes.
        for (int run = 0; run < kMaxRuns; ++run) {
            for (std::size_t k = 0; k < kShapeCount; ++k) {
                if (run > 0 && spent[k] > kCellBudgetMs)
                    continue;
                double ms = TimeReport(pane.pane, outputs[k]);
                runs[k].push_back(ms);
                spent[k] += ms;
            }
        }
        for (std::size_t k = 0; k < kShapeCount; ++k) {
            pane.ms[s][k] = Median(runs[k]);
            pane.runs[s][k] = runs[k].size();
        }
        std::fprintf(stderr, "display bench: %s, %zu bytes done\n", pane.name, kSizes[s]);
    }
}

// k in t ~ n^k between two sizes: near 1 grows linearly, near 2 quadratically.
double GrowthExponent(const PaneFigures& pane, std::size_t s, std::size_t k)
{
    return std::log(pane.ms[s][k] / pane.ms[s - 1][k]) /
           std::log(static_cast<double>(kSizes[s]) / static_cast<double>(kSizes[s - 1]));
}

// Linear growth measures as k below 1 here: painting costs the same at any size.
constexpr double kNotLinear = 1.3;

// The first size from which every step grows faster than linearly, or none.
std::size_t FirstNonLinearSize(const PaneFigures& pane, std::size_t k)
{
    std::size_t first = kSizeCount;
    while (first > 1 && GrowthExponent(pane, first - 1, k) > kNotLinear)
        --first;
    return first;
}

void PrintPane(const PaneFigures& pane)
{
    std::printf("\n  %s: median ms\n", pane.name);
    std::printf("  %-12s", "output bytes");
    for (const OutputShape& shape : kShapes)
        std::printf("  %-20s", shape.name);
    std::printf("\n");
    for (std::size_t s = 0; s < kSizeCount; ++s) {
        std::printf("  %-12zu", kSizes[s]);
        for (std::size_t k = 0; k < kShapeCount; ++k) {
            char growth[16] = "";
            if (s > 0)
                std::snprintf(growth, sizeof growth, "k %.1f", GrowthExponent(pane, s, k));
            std::printf("  %10.1f%c %-8s", pane.ms[s][k], pane.runs[s][k] == 1 ? '*' : ' ', growth);
        }
        std::printf("\n");
    }

    std::size_t full = kSizeCount - 1;
    std::printf("  at %zu bytes, against (a):", kSizes[full]);
    for (std::size_t k = 1; k < kShapeCount; ++k)
        std::printf("  %s %.1fx", kShapes[k].name, pane.ms[full][k] / pane.ms[full][0]);
    std::printf("\n");
    for (std::size_t k = 0; k < kShapeCount; ++k) {
        std::size_t s = FirstNonLinearSize(pane, k);
        if (s == kSizeCount)
            std::printf("  %s: linear up to %zu bytes\n", kShapes[k].name, kSizes[full]);
        else if (s == 1)
            std::printf("  %s: faster than linear from the smallest size, %zu bytes, on\n",
                        kShapes[k].name, kSizes[0]);
        else
            std::printf("  %s: linear up to %zu bytes, faster from there on\n", kShapes[k].name,
                        kSizes[s - 1]);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    bool withWrappingTwin = argc > 1 && std::strcmp(argv[1], "wrapping") == 0;
    HWND dialog = OpenProgramDialog(BenchDialogProc);
    HWND logPane = dialog ? GetDlgItem(dialog, IDC_LOG) : nullptr;
    if (!logPane) {
        std::fprintf(stderr, "bench: can't open the program's dialog\n");
        return 1;
    }
    bool shippedWraps = (GetWindowLongA(logPane, GWL_STYLE) & ES_AUTOHSCROLL) == 0;
    PaneFigures shipped = {shippedWraps ? "log pane as the template makes it (wraps words)"
                                        : "log pane as the template makes it (scrolls sideways)",
                           logPane, {}, {}};
    PaneFigures wrapping = {"twin without ES_AUTOHSCROLL | WS_HSCROLL (wraps words)",
                            CreateWrappingTwin(dialog, logPane), {}, {}};
    PumpMessages();

    MeasurePane(shipped, wrapping.pane);
    if (withWrappingTwin)
        MeasurePane(wrapping, shipped.pane);

    std::printf("Showing the report: SetWindowText of the full report and its paint\n");
    std::printf("(the pane: %d characters a line, edit control of\n %s;\n",
                LineWidthInCharacters(wrapping.pane), EditControlLibrary(logPane).c_str());
    std::printf(" median of up to %d runs, * one run: a fill that takes seconds runs once;\n",
                kMaxRuns);
    std::printf(" k: t ~ n^k from the size above, 1 linear, 2 quadratic)\n");
    PrintPane(shipped);
    if (withWrappingTwin)
        PrintPane(wrapping);
    DestroyWindow(dialog);
    return 0;
}
