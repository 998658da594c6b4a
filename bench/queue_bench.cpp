// Drives the real program with a queue of 16 recordings named on its
// command line, each recording holding the fixture converter's actions:
// the wall time of a queue of converters that each use about 1 s of a
// processor against one such recording alone; the window's longest answer
// while 16 converters flood it; the program's memory once the queue holds 16
// full reports (the model keeps each once, the pane shows one). And a folder
// of 1,000 quick recordings, whose converter only writes its small tape
// image: the queue's wall time against the same converters started by the
// bench itself as many at once, the window's longest answer while they
// start and end, and the time Stop takes from the Yes to the closing notice
// with most of them still waiting.
//   queue_bench           every figure
//   queue_bench thousand  the three figures of the 1,000 quick recordings
//   queue_bench floods    the two figures of the 16 floods
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/window/resource.h"
#include "bench/bare_starts_at_once.h"
#include "bench/bench_timing.h"
#include "conversion/command_line.h"
#include "conversion/user_texts.h"
#include "window/program_folder.h"
#include "window/window_driver.h"

// The command line's one need of the platform, as the program answers it.
bool IsLeadByte(char value)
{
    return IsDBCSLeadByte(static_cast<BYTE>(value));
}

namespace {

constexpr int kQueueLength = 16;
constexpr int kThousand = 1000;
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
    for (int round = 0; round < kRounds; ++round) {
        DeleteFileA(Image(bench, 0).c_str());
        alone.push_back(TimeGo(bench));
    }
    Quit(bench);

    std::vector<double> queue;
    for (int round = 0; round < kRounds; ++round) {
        StartWith(bench, kQueueLength, work);
        queue.push_back(TimeGo(bench));
        Quit(bench);
    }
    return Median(queue) / Median(alone);
}

// WM_NULL every `pauseMs` while 16 converters write 64 KiB pieces as fast as
// they can for 3 s each, from Go to the closing notice: the longest answer.
// Asked again as soon as answered (`pauseMs` 0), the window's thread answers
// between any two of its steps, so the longest answer is its longest step.
double LongestAnswerDuringFloods(Bench& bench, DWORD pauseMs)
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
        Sleep(pauseMs);
    }
    FinishWithDone(bench);
    Quit(bench);
    return longest;
}

void PrintFloods(Bench& bench)
{
    double answer = LongestAnswerDuringFloods(bench, 100);
    double step = LongestAnswerDuringFloods(bench, 0);
    std::printf("longest window answer during a queue of 16 floods: %.0f ms\n", answer);
    std::printf("longest step of the window's thread during a queue of 16 floods: %.0f ms\n",
                step);
    std::fflush(stdout);
}

std::string ThousandFolder(const Bench& bench)
{
    return bench.folder + "\\thousand";
}

std::string QuickRecording(const Bench& bench, int i)
{
    return ThousandFolder(bench) + "\\q" + std::to_string(i) + ".wav";
}

std::string QuickImage(const Bench& bench, int i)
{
    return ThousandFolder(bench) + "\\q" + std::to_string(i) + ".cdt";
}

void MakeQuickRecordings(Bench& bench)
{
    for (int i = 0; i < kThousand; ++i)
        if (!CreateSmallFile(QuickRecording(bench, i)))
            Fail(bench, "can't write a quick recording");
}

void DeleteQuickImages(const Bench& bench)
{
    for (int i = 0; i < kThousand; ++i)
        DeleteFileA(QuickImage(bench, i).c_str());
}

// The program started with the folder of 1,000 quick recordings named.
void StartWithThousand(Bench& bench)
{
    DeleteQuickImages(bench);
    if (!StartProgram(bench.folder + "\\varkeltogui.exe", bench.folder, bench.program,
                      L" \"" + Widened(ThousandFolder(bench)) + L"\""))
        Fail(bench, "can't start the program");
    bench.dialog = WaitForDialog(bench.program, PROGRAM_TITLE);
    if (!bench.dialog)
        Fail(bench, "the main dialog did not show");
    Sleep(1000);
}

// The commands the queue runs for the quick recordings, the converter named
// by its full path.
std::vector<std::string> QuickCommands(const Bench& bench)
{
    std::vector<std::string> commands;
    for (int i = 0; i < kThousand; ++i) {
        char commandLine[kCommandLineSize];
        BuildCommandLine("", QuickRecording(bench, i).c_str(), QuickImage(bench, i).c_str(),
                         commandLine);
        const char* arguments = commandLine + std::strlen("varkelto.exe");
        commands.push_back("\"" + bench.folder + "\\varkelto.exe\"" + arguments);
    }
    return commands;
}

// The queue's Go to its closing notice over the bench's own starts, rounds
// interleaved, each bare round after a queue so that both find the exe
// equally warm.
double ThousandOverBareStarts(Bench& bench, double& queueMs, double& bareMs)
{
    constexpr int kThousandRounds = 2;
    MakeQuickRecordings(bench);
    std::vector<std::string> commands = QuickCommands(bench);
    int atOnce = static_cast<int>(GetActiveProcessorCount(ALL_PROCESSOR_GROUPS));
    TimeBareStartsAtOnce(commands, atOnce);
    std::vector<double> queue;
    std::vector<double> bare;
    for (int round = 0; round < kThousandRounds; ++round) {
        StartWithThousand(bench);
        queue.push_back(TimeGo(bench));
        Quit(bench);
        DeleteQuickImages(bench);
        bare.push_back(TimeBareStartsAtOnce(commands, atOnce));
    }
    queueMs = Median(queue);
    bareMs = Median(bare);
    return queueMs / bareMs;
}

// WM_NULL every 20 ms with the 1,000 quick recordings, from the end of Go's
// checks (Go reads Stop) to the closing notice: the longest step of the
// window's thread while the queue starts converters and takes their ends.
double LongestAnswerDuringThousand(Bench& bench)
{
    StartWithThousand(bench);
    Click(Control(bench.dialog, IDC_GO));
    if (!WaitUntil(kRunTimeoutMs, [&] { return Text(Control(bench.dialog, IDC_GO)) == "&Stop"; }))
        Fail(bench, "Go did not read Stop");
    double longest = 0;
    double start = NowMs();
    while (!NoticeShowing(bench.program)) {
        if (NowMs() - start > kRunTimeoutMs)
            Fail(bench, "no notice after the 1,000");
        double asked = NowMs();
        DWORD_PTR result = 0;
        if (!SendMessageTimeoutA(bench.dialog, WM_NULL, 0, 0, SMTO_NORMAL, kRunTimeoutMs, &result))
            Fail(bench, "the dialog did not answer during the 1,000");
        longest = std::max(longest, NowMs() - asked);
        Sleep(20);
    }
    FinishWithDone(bench);
    Quit(bench);
    return longest;
}

// Go with the 1,000 quick recordings, Stop once the title has counted 30
// ended and every converter runs, Yes: the time from the Yes until the
// closing notice shows.
double StopWithThousandQueued(Bench& bench)
{
    StartWithThousand(bench);
    Click(Control(bench.dialog, IDC_GO));
    if (!WaitUntil(kRunTimeoutMs, [&] { return std::atoi(Text(bench.dialog).c_str()) >= 30; }))
        Fail(bench, "the title did not count the ends");
    Click(Control(bench.dialog, IDC_GO));
    std::optional<Notice> question = WaitForNotice(bench.program, kRunTimeoutMs);
    if (!question || question->text != kStopQueueQuestion)
        Fail(bench, "Stop asked no question");
    double yes = NowMs();
    PostMessageA(question->box, WM_COMMAND, IDYES,
                 reinterpret_cast<LPARAM>(GetDlgItem(question->box, IDYES)));
    while (IsWindow(question->box) || !NoticeShowing(bench.program)) {
        if (NowMs() - yes > kRunTimeoutMs)
            Fail(bench, "no notice after Yes");
        Sleep(1);
    }
    double elapsed = NowMs() - yes;
    std::optional<Notice> closing = WaitForNotice(bench.program);
    if (!closing || closing->text.find("Conversions stopped") != 0)
        Fail(bench, "Stop ended with another notice than its own");
    DismissNotice(*closing);
    Quit(bench);
    return elapsed;
}

double WorkingSetMiB(const Program& program)
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(program.process, &counters, sizeof counters);
    return static_cast<double>(counters.WorkingSetSize) / (1024.0 * 1024.0);
}

// The working set once a queue of 16 full captures has ended, over the
// program's idle one before Go: the model holds the 16 reports, the pane the
// one it shows.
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

int main(int argc, char** argv)
{
    bool thousandOnly = argc > 1 && std::strcmp(argv[1], "thousand") == 0;
    bool floodsOnly = argc > 1 && std::strcmp(argv[1], "floods") == 0;
    Bench bench;
    bench.folder = MakeProgramFolder(true);
    if (bench.folder.empty())
        Fail(bench, "no folder for the program");
    if (floodsOnly) {
        PrintFloods(bench);
        RemoveFolder(bench.folder);
        return 0;
    }

    if (!thousandOnly) {
        double ratio = QueueOverOneAlone(bench);
        double memory = MemoryAfterFullReports(bench);
        DWORD processors = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
        std::printf("A queue of %d recordings on %lu logical processors (goal for the first line:\n",
                    kQueueLength, static_cast<unsigned long>(processors));
        std::printf("at most 1.3 x ceil(%d / %lu) = %.1f; one after another would be %d)\n",
                    kQueueLength, static_cast<unsigned long>(processors),
                    1.3 * ((kQueueLength + processors - 1) / processors), kQueueLength);
        std::printf("queue of 16 recordings, wall time over one alone: %.2f\n", ratio);
        std::printf("memory after a queue of 16 full reports: %+.1f MiB\n", memory);
        std::fflush(stdout);
        PrintFloods(bench);
    }

    double queueMs = 0;
    double bareMs = 0;
    double thousand = ThousandOverBareStarts(bench, queueMs, bareMs);
    double answerMs = LongestAnswerDuringThousand(bench);
    double stopMs = StopWithThousandQueued(bench);
    std::printf("1,000 quick recordings, medians of 2: queue %.0f ms, bare starts %.0f ms\n",
                queueMs, bareMs);
    std::printf("queue of 1000 quick recordings over starting their converters: %.2f\n", thousand);
    std::printf("longest window answer after Go's checks, 1000 quick recordings: %.0f ms\n",
                answerMs);
    std::printf("Stop with 1000 recordings queued, Yes to the notice: %.0f ms\n", stopMs);
    RemoveFolder(bench.folder);
    return 0;
}
