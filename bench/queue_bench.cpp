// Drives the real program with a queue of 16 recordings named on its
// command line, each recording holding the fixture converter's actions:
// the wall time of a queue of converters that each use about 1 s of a
// processor against one such recording alone; the window's longest answer
// while 16 converters flood it; the program's memory once the pane holds 16
// full reports.
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/window/resource.h"
#include "bench/bench_timing.h"
#include "conversion/user_texts.h"
#include "window/program_folder.h"
#include "window/window_driver.h"

namespace {

constexpr int kQueueLength = 16;
constexpr int kRounds = 3;
constexpr DWORD kRunTimeoutMs = 120000;

struct Bench {
    std::string folder;
    Program program;
    HWND dialog = nullptr;
};

[[noreturn]] void Fail(Bench& bench, const char* what)
{
    std::fprintf(stderr, "queue bench: %s\n", what);
    EndProgram(bench.program);
    ExitProcess(1);
}

std::string Recording(const Bench& bench, int i)
{
    return bench.folder + "\\r" + std::to_string(i) + ".wav";
}

std::string Image(const Bench& bench, int i)
{
    return bench.folder + "\\r" + std::to_string(i) + ".cdt";
}

// `count` recordings that each hold `actions`, their tape images gone, and
// the program started with all of them named.
void StartWith(Bench& bench, int count, const std::string& actions)
{
    std::wstring arguments;
    for (int i = 0; i < count; ++i) {
        std::FILE* file = std::fopen(Recording(bench, i).c_str(), "wb");
        if (!file)
            Fail(bench, "can't write a recording");
        std::fputs(actions.c_str(), file);
        std::fclose(file);
        DeleteFileA(Image(bench, i).c_str());
        arguments += L" \"" + Widened(Recording(bench, i)) + L"\"";
    }
    if (!StartProgram(bench.folder + "\\varkeltogui.exe", bench.folder, bench.program, arguments))
        Fail(bench, "can't start the program");
    bench.dialog = WaitForDialog(bench.program, PROGRAM_TITLE);
    if (!bench.dialog)
        Fail(bench, "the main dialog did not show");
    // The names are taken once the dialog shows.
    Sleep(500);
}

void Quit(Bench& bench)
{
    PostClose(bench.dialog);
    WaitForExit(bench.program);
    EndProgram(bench.program);
}

// Waits for the closing notice, which must be "Done!", and dismisses it.
void FinishWithDone(Bench& bench)
{
    std::optional<Notice> notice = WaitForNotice(bench.program, kRunTimeoutMs);
    if (!notice || notice->text != "Done!")
        Fail(bench, "the run ended with another notice than \"Done!\"");
    if (!DismissNotice(*notice))
        Fail(bench, "the notice did not go away");
    Sleep(50);
}

// Milliseconds from Go to the closing notice, looked for every millisecond.
double TimeGo(Bench& bench)
{
    double start = NowMs();
    Click(Control(bench.dialog, IDC_GO));
    while (!NoticeShowing(bench.program)) {
        if (NowMs() - start > kRunTimeoutMs)
            Fail(bench, "no notice after Go");
        Sleep(1);
    }
    double elapsed = NowMs() - start;
    FinishWithDone(bench);
    return elapsed;
}

// The same converter's work, once alone and then 16 times as a queue; the
// tape images go before each round, so that nothing is asked.
double QueueOverOneAlone(Bench& bench)
{
    const std::string work = "--spin=1000";
    std::vector<double> alone;
    StartWith(bench, 1, work);
    TimeGo(bench);
    for (int round = 0; round < kRounds; ++round)
        alone.push_back(TimeGo(bench));
    Quit(bench);

    std::vector<double> queue;
    for (int round = 0; round < kRounds; ++round) {
        StartWith(bench, kQueueLength, work);
        queue.push_back(TimeGo(bench));
        Quit(bench);
    }
    return Median(queue) / Median(alone);
}

// WM_NULL every 100 ms while 16 converters write 64 KiB pieces as fast as
// they can for 3 s each.
double LongestAnswerDuringFloods(Bench& bench)
{
    StartWith(bench, kQueueLength, "--write-size=65536 --print-for=3000");
    Click(Control(bench.dialog, IDC_GO));
    double longest = 0;
    double start = NowMs();
    while (!NoticeShowing(bench.program)) {
        if (NowMs() - start > kRunTimeoutMs)
            Fail(bench, "no notice after the floods");
        double asked = NowMs();
        DWORD_PTR result = 0;
        if (!SendMessageTimeoutA(bench.dialog, WM_NULL, 0, 0, SMTO_NORMAL, kRunTimeoutMs, &result))
            Fail(bench, "the dialog did not answer during the floods");
        longest = std::max(longest, NowMs() - asked);
        Sleep(100);
    }
    FinishWithDone(bench);
    Quit(bench);
    return longest;
}

double WorkingSetMiB(const Program& program)
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(program.process, &counters, sizeof counters);
    return static_cast<double>(counters.WorkingSetSize) / (1024.0 * 1024.0);
}

// The working set once the pane holds 16 full reports, over the program's
// idle one before Go.
double MemoryAfterFullReports(Bench& bench)
{
    StartWith(bench, kQueueLength, "--write-size=4096 --print=409600");
    Sleep(500);
    double idle = WorkingSetMiB(bench.program);
    TimeGo(bench);
    Sleep(500);
    double after = WorkingSetMiB(bench.program);
    Quit(bench);
    return after - idle;
}

}  // namespace

int main()
{
    Bench bench;
    bench.folder = MakeProgramFolder(true);
    if (bench.folder.empty())
        Fail(bench, "no folder for the program");

    double ratio = QueueOverOneAlone(bench);
    double answer = LongestAnswerDuringFloods(bench);
    double memory = MemoryAfterFullReports(bench);

    DWORD processors = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
    std::printf("A queue of %d recordings on %lu logical processors (goal for the first line:\n",
                kQueueLength, static_cast<unsigned long>(processors));
    std::printf("at most 1.3 x ceil(%d / %lu) = %.1f; one after another would be %d)\n",
                kQueueLength, static_cast<unsigned long>(processors),
                1.3 * ((kQueueLength + processors - 1) / processors), kQueueLength);
    std::printf("queue of 16 recordings, wall time over one alone: %.2f\n", ratio);
    std::printf("longest window answer during a queue of 16 floods: %.0f ms\n", answer);
    std::printf("memory after a queue of 16 full reports: %+.1f MiB\n", memory);
    RemoveFolder(bench.folder);
    return 0;
}
