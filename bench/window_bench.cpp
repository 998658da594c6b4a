// Drives the real program from outside, as a user would, with the fixture
// converter in the converter's place: the time from Go to the "Done!" notice
// against a bare run of the same converter with the same arguments, also for
// a converter whose output is spread over 2 s, the program's CPU time while
// a converter runs silent, the program's working set idle and at its peak
// around a full capture, and how the converter and the window fare when
// the other is busy: the longest write of a steady converter while the
// Stop question is up, the window's longest answer during a flood and as a
// fast run of short lines ends.
//   window_bench       every figure
//   window_bench go    the Go to "Done!" table only
//   window_bench load  the converter and the window, each busy on its own, only
//   window_bench memory  the working set idle and around a full capture only
//   window_bench silent  the front-end's CPU in each of several silent runs, only
// The last line is the headline: Go to "Done!" over the bare converter when
// the converter prints nothing, which is what the front-end itself costs.
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/window/resource.h"
#include "bench/bare_start.h"
#include "bench/bench_timing.h"
#include "bench/linux_thread_times.h"
#include "conversion/user_texts.h"
#include "conversion/command_line.h"
#include "conversion/request_platform.h"
#include "window/program_folder.h"
#include "window/window_driver.h"

// The command line's one need of the platform, as the program answers it.
bool IsLeadByte(char value)
{
    return IsDBCSLeadByte(static_cast<BYTE>(value));
}

namespace {

constexpr int kRuns = 21;
constexpr DWORD kRunTimeoutMs = 60000;

// The fixture's actions go in the Source field; what a converter's C runtime
// does with buffered output is write it in pieces of 4 KiB.
struct GoCase {
    const char* label;
    const char* source;
};

const GoCase kNoOutput = {"no output", "--print=0"};
const GoCase kFullCapture = {"409,600 bytes in 4 KiB writes",
                             "--write-size=4096 --print=409600"};
const GoCase kGoCases[] = {kNoOutput, kFullCapture};
constexpr std::size_t kGoCaseCount = sizeof kGoCases / sizeof kGoCases[0];

// A converter at work: the report grows while it writes. Fewer runs, as
// each takes seconds.
const GoCase kSpreadOutput = {"409,600 bytes spread over 2 s",
                              "--write-size=4096 --pace=2000 --print=409600"};
constexpr int kSpreadRuns = 7;
const GoCase kSilentRun = {"silent for 10 s", "--sleep=10000"};
constexpr int kSilentRuns = 8;

// The program's processor time, as Windows reports it (10 ms steps under
// Wine) and, where the bench runs under Wine, to the nanosecond from Linux;
// negative where Linux's could not be read. Both count the threads alive at
// the time: a run's reader thread, ended with its run, is in neither.
struct CpuTime {
    double windowsMs = 0;
    double linuxMs = -1;
};

struct Bench {
    Program program;
    HWND dialog = nullptr;
    std::string folder;
    std::string destination;
};

[[noreturn]] void Fail(Bench& bench, const char* what)
{
    std::fprintf(stderr, "bench: %s\n", what);
    EndProgram(bench.program);
    ExitProcess(1);
}

// Presses Go with no tape image at the destination, which the last run or a
// bare start left: Go would ask first whether to replace it.
CpuTime ProgramCpuTime(const Bench& bench)
{
    return {CpuTimeMs(bench.program.processId), LinuxCpuTimeMs("varkeltogui.exe")};
}

void ClickGo(Bench& bench)
{
    DeleteFileA(bench.destination.c_str());
    Click(Control(bench.dialog, IDC_GO));
}

// The command the program runs for this source, with the converter named by
// its full path so that the bare start runs the same exe.
std::string BareCommand(const Bench& bench, const GoCase& run)
{
    char commandLine[kCommandLineSize];
    BuildCommandLine("", run.source, bench.destination.c_str(), commandLine);
    const char* arguments = commandLine + std::strlen("varkelto.exe");
    return "\"" + bench.folder + "\\varkelto.exe\"" + arguments;
}

// Presses Go with the case's source and waits for the notice; returns the
// milliseconds from the click to the notice. The notice is looked for every
// millisecond, not at the driver's usual pace, so the wait adds little to
// the figure. `cpu`, if given, gets the program's CPU time meanwhile.
double TimeGo(Bench& bench, const GoCase& run, CpuTime* cpu = nullptr)
{
    if (!SetText(Control(bench.dialog, IDC_SOURCE), run.source))
        Fail(bench, "the Source field did not take its text");
    CpuTime atStart = cpu ? ProgramCpuTime(bench) : CpuTime{};
    double start = NowMs();
    ClickGo(bench);
    // Looking every millisecond would cost the program time of its own.
    DWORD pace = cpu ? 50 : 1;
    while (!NoticeShowing(bench.program)) {
        if (NowMs() - start > kRunTimeoutMs)
            Fail(bench, "no notice after Go");
        Sleep(pace);
    }
    double elapsed = NowMs() - start;
    if (cpu) {
        CpuTime atEnd = ProgramCpuTime(bench);
        cpu->windowsMs = atEnd.windowsMs - atStart.windowsMs;
        cpu->linuxMs = atStart.linuxMs < 0 || atEnd.linuxMs < 0 ? -1 : atEnd.linuxMs - atStart.linuxMs;
    }

    std::optional<Notice> notice = WaitForNotice(bench.program);
    if (!notice || notice->text != "Done!")
        Fail(bench, "Go ended with another notice than \"Done!\"");
    if (!DismissNotice(*notice))
        Fail(bench, "the notice did not go away");
    // Back in the dialog's own loop, with the pane repainted, before the next
    // run starts its clock.
    Sleep(50);
    Text(Control(bench.dialog, IDC_GO));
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

// Runs first, on the program as it starts: the idle figure is its own.
void MeasureMemory(Bench& bench)
{
    // Idle: shown, painted and left alone for a moment.
    Sleep(1000);
    PROCESS_MEMORY_COUNTERS idle = MemoryOf(bench.program);
    // A run without output first: the first Go also loads what the notice
    // needs, which is not the capture's cost.
    TimeGo(bench, kNoOutput);
    PROCESS_MEMORY_COUNTERS afterEmptyRun = MemoryOf(bench.program);
    TimeGo(bench, kFullCapture);
    PROCESS_MEMORY_COUNTERS afterFullRun = MemoryOf(bench.program);
    // The pane now holds a full report, which the next one replaces.
    TimeGo(bench, kFullCapture);
    PROCESS_MEMORY_COUNTERS afterSecondFullRun = MemoryOf(bench.program);

    std::printf("Memory of the program (GetProcessMemoryInfo, MiB;\n");
    std::printf("peaks as the rise over the idle working set)\n\n");
    std::printf("  %-44s %7.2f\n", "working set idle after start-up",
                Mebibytes(idle.WorkingSetSize));
    PrintPeak("peak by then", idle, idle);
    PrintPeak("peak after a Go with no output", afterEmptyRun, idle);
    PrintPeak("peak after a full capture", afterFullRun, idle);
    PrintPeak("peak after a second, replacing a full report", afterSecondFullRun, idle);
    std::printf("\n");
}

// Waits for the closing notice of a run already started, which must be
// "Done!", and dismisses it.
void FinishWithDone(Bench& bench)
{
    std::optional<Notice> notice = WaitForNotice(bench.program, kRunTimeoutMs);
    if (!notice || notice->text != "Done!")
        Fail(bench, "the run ended with another notice than \"Done!\"");
    if (!DismissNotice(*notice))
        Fail(bench, "the notice did not go away");
    Sleep(50);
}

void StartGo(Bench& bench, const char* source)
{
    if (!SetText(Control(bench.dialog, IDC_SOURCE), source))
        Fail(bench, "the Source field did not take its text");
    ClickGo(bench);
}

// A converter that writes 1 KiB every 10 ms for 5 s, with the Stop question
// left up for 3 s of it and then answered No: the longest any one of its
// writes waited, as the converter measured it.
double LongestWaitWithTheQuestionUp(Bench& bench)
{
    std::string record = bench.folder + "\\longest.txt";
    DeleteFileA(record.c_str());
    StartGo(bench, "--longest-write=longest.txt --write-size=1024 --pace=5000 --print=512000");
    Sleep(500);
    ClickGo(bench);
    std::optional<Notice> question = WaitForNotice(bench.program);
    if (!question || question->text != "Stop the conversion?")
        Fail(bench, "Stop asked no question");
    Sleep(3000);
    if (!AnswerNotice(*question, IDNO))
        Fail(bench, "the question did not go away");
    FinishWithDone(bench);

    char longest[32] = {};
    if (std::FILE* file = std::fopen(record.c_str(), "rb")) {
        std::size_t got = std::fread(longest, 1, sizeof longest - 1, file);
        longest[got] = '\0';
        std::fclose(file);
    }
    if (!longest[0])
        Fail(bench, "the converter recorded no writes");
    return std::strtod(longest, nullptr);
}

// A converter that writes 64 KiB pieces as fast as it can for 6 s: the
// longest the dialog took to answer a WM_NULL, asked every 100 ms over 5 s
// of it. Only the first 409,600 bytes reach the pane, in its first moments:
// progress lines, which return to their start with a lone CR and which the
// pane rewrites, come as a full capture in 64 KiB pieces spread over 5 s, so
// that every piece comes while the dialog is asked.
const char kFlood[] = "--write-size=65536 --print-for=6000";
const char kProgressPieces[] = "--write-size=65536 --pace=5000 --progress=5056,80";

double LongestAnswerDuringAFlood(Bench& bench, const char* flood)
{
    StartGo(bench, flood);
    Sleep(300);
    double longest = 0;
    double start = NowMs();
    while (NowMs() - start < 5000) {
        double asked = NowMs();
        DWORD_PTR result = 0;
        if (!SendMessageTimeoutA(bench.dialog, WM_NULL, 0, 0, SMTO_NORMAL, kRunTimeoutMs, &result))
            Fail(bench, "the dialog did not answer during the flood");
        double waited = NowMs() - asked;
        if (waited > longest)
            longest = waited;
        Sleep(100);
    }
    FinishWithDone(bench);
    return longest;
}

// A converter that prints 409,600 bytes of 3-byte lines at once, about
// 136,000 of them, the edit control's costliest kind: the longest the dialog
// took to answer a WM_NULL, asked every 10 ms from Go until the closing
// notice shows, over a few runs; and the median time from Go to the notice.
double LongestAnswerAsShortLinesEnd(Bench& bench, double& goToNoticeMs)
{
    constexpr int kShortLineRuns = 3;
    double longest = 0;
    std::vector<double> runs;
    for (int run = 0; run < kShortLineRuns; ++run) {
        StartGo(bench, "--write-size=4096 --short-lines=409600");
        double start = NowMs();
        while (!NoticeShowing(bench.program)) {
            if (NowMs() - start > kRunTimeoutMs)
                Fail(bench, "no notice after the short lines");
            double asked = NowMs();
            DWORD_PTR result = 0;
            if (!SendMessageTimeoutA(bench.dialog, WM_NULL, 0, 0, SMTO_NORMAL, kRunTimeoutMs,
                                     &result))
                Fail(bench, "the dialog did not answer as the short lines ended");
            double waited = NowMs() - asked;
            if (waited > longest)
                longest = waited;
            Sleep(10);
        }
        runs.push_back(NowMs() - start);
        FinishWithDone(bench);
    }
    goToNoticeMs = Median(runs);
    return longest;
}

void MeasureTheWindowUnderLoad(Bench& bench)
{
    double heldUp = LongestWaitWithTheQuestionUp(bench);
    double answer = LongestAnswerDuringAFlood(bench, kFlood);
    double progressAnswer = LongestAnswerDuringAFlood(bench, kProgressPieces);
    double shortLinesMs = 0;
    double shortLines = LongestAnswerAsShortLinesEnd(bench, shortLinesMs);
    std::printf("The converter and the window, each busy on its own\n");
    std::printf("longest converter wait with the Stop question up 3 s: %.0f ms\n", heldUp);
    std::printf("longest window answer during a 64 KiB flood: %.0f ms\n", answer);
    std::printf("longest window answer during 64 KiB pieces of progress lines: %.0f ms\n",
                progressAnswer);
    std::printf("longest window answer as a run of 136,000 short lines ends: %.0f ms\n",
                shortLines);
    std::printf("Go to the notice over 136,000 short lines, median of 3: %.0f ms\n\n",
                shortLinesMs);
}

void PrintSilentRunCpu(const CpuTime& silent)
{
    if (silent.linuxMs < 0)
        std::printf("front-end CPU during a 10 s silent run: %.0f ms\n", silent.windowsMs);
    else
        std::printf("front-end CPU during a 10 s silent run: %.1f ms (GetThreadTimes: %.0f)\n",
                    silent.linuxMs, silent.windowsMs);
}

void MeasureSpreadAndSilence(Bench& bench)
{
    std::vector<double> bareRuns;
    std::vector<double> goRuns;
    TimeGo(bench, kSpreadOutput);
    for (int round = 0; round < kSpreadRuns; ++round) {
        bareRuns.push_back(TimeBareStart(BareCommand(bench, kSpreadOutput)));
        goRuns.push_back(TimeGo(bench, kSpreadOutput));
    }
    CpuTime silent;
    TimeGo(bench, kSilentRun, &silent);

    std::printf("A converter at work (median of %d runs, interleaved): bare %.1f ms, Go %.1f ms\n",
                kSpreadRuns, Median(bareRuns), Median(goRuns));
    std::printf("go-to-done/floor, output spread over 2 s: %.2f\n", Median(goRuns) / Median(bareRuns));
    PrintSilentRunCpu(silent);
    std::printf("\n");
}

// Each run's figure, as a run costs a few milliseconds more or less with
// the machine's load.
void MeasureSilentRuns(Bench& bench)
{
    for (int round = 0; round < kSilentRuns; ++round) {
        CpuTime silent;
        TimeGo(bench, kSilentRun, &silent);
        PrintSilentRunCpu(silent);
    }
}

void MeasureGoToDone(Bench& bench)
{
    // One untimed round first: the first starts of an exe pay for loading it.
    for (const GoCase& run : kGoCases) {
        TimeBareStart(BareCommand(bench, run));
        TimeGo(bench, run);
    }

    // The program starts the converter without a console window; under Wine
    // making that windowless console is a cost of its own, which the plain
    // floor, sharing the bench's console, does not pay.
    std::vector<double> bareRuns[kGoCaseCount];
    std::vector<double> windowlessRuns[kGoCaseCount];
    std::vector<double> goRuns[kGoCaseCount];
    for (int round = 0; round < kRuns; ++round) {
        for (std::size_t i = 0; i < kGoCaseCount; ++i) {
            std::string bare = BareCommand(bench, kGoCases[i]);
            // Whichever goes second finds the exe warmer: swap the order each round.
            if (round % 2) {
                goRuns[i].push_back(TimeGo(bench, kGoCases[i]));
                windowlessRuns[i].push_back(TimeBareStart(bare, CREATE_NO_WINDOW));
                bareRuns[i].push_back(TimeBareStart(bare));
            } else {
                bareRuns[i].push_back(TimeBareStart(bare));
                windowlessRuns[i].push_back(TimeBareStart(bare, CREATE_NO_WINDOW));
                goRuns[i].push_back(TimeGo(bench, kGoCases[i]));
            }
        }
    }

    std::printf("End to end: Go to the \"Done!\" notice in the real window against the\n");
    std::printf("bare converter (the same exe and arguments, started with its output to NUL\n");
    std::printf("and waited for), plainly and, as the program starts it, without a console\n");
    std::printf("window; median ms of %d runs each, interleaved\n\n", kRuns);
    std::printf("  %-32s %8s %10s %8s %7s %10s %8s\n", "converter prints", "bare ms", "windowless",
                "Go ms", "ratio", "ratio to", "Go-bare");
    std::printf("  %-32s %8s %10s %8s %7s %10s %8s\n", "", "", "ms", "", "", "windowless", "");
    double ratios[kGoCaseCount] = {};
    double windowlessRatios[kGoCaseCount] = {};
    for (std::size_t i = 0; i < kGoCaseCount; ++i) {
        double bareMs = Median(bareRuns[i]);
        double windowlessMs = Median(windowlessRuns[i]);
        double goMs = Median(goRuns[i]);
        ratios[i] = goMs / bareMs;
        windowlessRatios[i] = goMs / windowlessMs;
        std::printf("  %-32s %8.1f %10.1f %8.1f %7.2f %10.2f %8.1f\n", kGoCases[i].label, bareMs,
                    windowlessMs, goMs, ratios[i], windowlessRatios[i], goMs - bareMs);
    }
    std::printf("\ngo-to-done/floor started without a console window, no output: %.2f\n",
                windowlessRatios[0]);
    std::printf("go-to-done/floor, no output: %.2f\n", ratios[0]);
}

}  // namespace

int main(int argc, char** argv)
{
    bool goOnly = argc > 1 && std::strcmp(argv[1], "go") == 0;
    bool loadOnly = argc > 1 && std::strcmp(argv[1], "load") == 0;
    bool memoryOnly = argc > 1 && std::strcmp(argv[1], "memory") == 0;
    bool silentOnly = argc > 1 && std::strcmp(argv[1], "silent") == 0;

    // The fixture is copied as varkelto.exe beside the program, where its
    // search for the converter looks first.
    Bench bench;
    bench.folder = MakeProgramFolder(true);
    bench.destination = bench.folder + "\\out.cdt";
    if (bench.folder.empty() ||
        !StartProgram(bench.folder + "\\varkeltogui.exe", bench.folder, bench.program))
        Fail(bench, "can't start the program");
    bench.dialog = WaitForDialog(bench.program, PROGRAM_TITLE);
    if (!bench.dialog)
        Fail(bench, "the main dialog did not show");
    if (!SetText(Control(bench.dialog, IDC_DEST), bench.destination))
        Fail(bench, "the Destination field did not take its text");

    if (loadOnly) {
        MeasureTheWindowUnderLoad(bench);
    } else if (memoryOnly) {
        MeasureMemory(bench);
    } else if (silentOnly) {
        MeasureSilentRuns(bench);
    } else {
        if (!goOnly) {
            MeasureMemory(bench);
            MeasureTheWindowUnderLoad(bench);
        }
        MeasureSpreadAndSilence(bench);
        MeasureGoToDone(bench);
    }

    PostClose(bench.dialog);
    std::optional<DWORD> exitCode = WaitForExit(bench.program);
    EndProgram(bench.program);
    RemoveFolder(bench.folder);
    if (exitCode != 0u) {
        std::fprintf(stderr, "bench: the program did not end with exit code 0\n");
        return 1;
    }
    return 0;
}
