// Drives the real program from outside, as a user would, with the fixture
// converter in the converter's place: the time from Go to the "Done!" notice
// for a full capture against a bare run of the same converter, and the
// program's working set idle and at its peak around a full capture.
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/resource.h"
#include "bench/bare_start.h"
#include "bench/bench_timing.h"
#include "conversion/program_title.h"
#include "window/program_folder.h"
#include "window/window_driver.h"

namespace {

constexpr int kRuns = 9;
constexpr char kFullCapture[] = "--print=409600";
constexpr char kNoOutput[] = "--print=0";
constexpr DWORD kRunTimeoutMs = 60000;

[[noreturn]] void Fail(Program& program, const char* what)
{
    std::fprintf(stderr, "bench: %s\n", what);
    EndProgram(program);
    ExitProcess(1);
}

// Presses Go with `source` in the Source field and waits for the notice;
// returns the milliseconds from the click to the notice. The notice is
// looked for every millisecond, not at the driver's usual pace, so the wait
// adds little to the figure.
double TimeGo(Program& program, HWND dialog, const char* source)
{
    if (!SetText(Control(dialog, IDC_SOURCE), source))
        Fail(program, "the Source field did not take its text");
    double start = NowMs();
    Click(Control(dialog, IDC_GO));
    while (!NoticeShowing(program)) {
        if (NowMs() - start > kRunTimeoutMs)
            Fail(program, "no notice after Go");
        Sleep(1);
    }
    double elapsed = NowMs() - start;

    std::optional<Notice> notice = WaitForNotice(program);
    if (!notice || notice->text != "Done!")
        Fail(program, "Go ended with another notice than \"Done!\"");
    if (!DismissNotice(*notice))
        Fail(program, "the notice did not go away");
    return elapsed;
}

PROCESS_MEMORY_COUNTERS MemoryOf(const Program& program)
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(program.process, &counters, sizeof counters);
    return counters;
}

double Mebibytes(SIZE_T bytes)
{
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

void PrintPeak(const char* label, const PROCESS_MEMORY_COUNTERS& counters,
               const PROCESS_MEMORY_COUNTERS& idle)
{
    std::printf("  %-44s %+7.2f\n", label,
                Mebibytes(counters.PeakWorkingSetSize) - Mebibytes(idle.WorkingSetSize));
}

}  // namespace

int main()
{
    // The fixture is copied as varkelto.exe beside the program, where its
    // search for the converter looks first.
    std::string folder = MakeProgramFolder(true);
    Program program;
    if (folder.empty() || !StartProgram(folder + "\\varkeltogui.exe", folder, program))
        Fail(program, "can't start the program");
    HWND dialog = WaitForDialog(program, PROGRAM_TITLE);
    if (!dialog)
        Fail(program, "the main dialog did not show");
    if (!SetText(Control(dialog, IDC_DEST), "out.cdt"))
        Fail(program, "the Destination field did not take its text");

    // Idle: shown, painted and left alone for a moment.
    Sleep(1000);
    PROCESS_MEMORY_COUNTERS idle = MemoryOf(program);
    // A run without output first: the first Go also loads what the notice
    // needs, which is not the capture's cost.
    TimeGo(program, dialog, kNoOutput);
    PROCESS_MEMORY_COUNTERS afterEmptyRun = MemoryOf(program);
    TimeGo(program, dialog, kFullCapture);
    PROCESS_MEMORY_COUNTERS afterFullRun = MemoryOf(program);
    // The pane now holds a full report, which the next one replaces.
    TimeGo(program, dialog, kFullCapture);
    PROCESS_MEMORY_COUNTERS afterSecondFullRun = MemoryOf(program);

    std::string converter = "\"" + folder + "\\varkelto.exe\" " + kFullCapture;
    std::vector<double> floorRuns;
    std::vector<double> fullRuns;
    std::vector<double> emptyRuns;
    for (int run = 0; run < kRuns; ++run) {
        floorRuns.push_back(TimeBareStart(converter));
        fullRuns.push_back(TimeGo(program, dialog, kFullCapture));
        emptyRuns.push_back(TimeGo(program, dialog, kNoOutput));
    }

    PostClose(dialog);
    std::optional<DWORD> exitCode = WaitForExit(program);
    EndProgram(program);
    RemoveFolder(folder);
    if (exitCode != 0u) {
        std::fprintf(stderr, "bench: the program did not end with exit code 0\n");
        return 1;
    }

    double floorMs = Median(floorRuns);
    double fullMs = Median(fullRuns);
    std::printf("End to end: Go to the \"Done!\" notice in the real window\n");
    std::printf("(median ms of %d runs each, interleaved)\n\n", kRuns);
    std::printf("  %-44s %7.1f\n", "bare converter run, 409,600 bytes to NUL", floorMs);
    std::printf("  %-44s %7.1f\n", "Go to \"Done!\", 409,600 bytes", fullMs);
    std::printf("  %-44s %7.2f\n", "ratio", fullMs / floorMs);
    std::printf("  %-44s %7.1f\n", "Go to \"Done!\", no output", Median(emptyRuns));

    std::printf("\nMemory of the program (GetProcessMemoryInfo, MiB;\n");
    std::printf("peaks as the rise over the idle working set)\n\n");
    std::printf("  %-44s %7.2f\n", "working set idle after start-up",
                Mebibytes(idle.WorkingSetSize));
    PrintPeak("peak by then", idle, idle);
    PrintPeak("peak after a Go with no output", afterEmptyRun, idle);
    PrintPeak("peak after a full capture", afterFullRun, idle);
    PrintPeak("peak after a second, replacing a full report", afterSecondFullRun, idle);
    return 0;
}
