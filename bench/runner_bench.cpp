// Times RunConsoleApp capturing the fixture converter's output against its
// floor: the same fixture started bare, with its output on the null device,
// and waited for. Floor and runner runs take turns, so a machine that speeds
// up or slows down during the bench moves both alike. The last rows print
// the full capture in writes of other sizes, to show where the cost lies.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/bare_start.h"
#include "bench/bench_timing.h"
#include "tests/exe_folder.h"
#include "runner/console_runner.h"

namespace {

struct RunnerCase {
    const char* label;
    std::size_t bytes;      // what the fixture prints
    std::size_t writeSize;  // what it hands to one WriteFile
};

constexpr std::size_t kFixtureWriteSize = 4000;

const RunnerCase kCases[] = {
    {"0 bytes", 0, kFixtureWriteSize},
    {"4 KiB", 4096, kFixtureWriteSize},
    {"64 KiB", 65536, kFixtureWriteSize},
    {"409,600 bytes", kCaptureLimit, kFixtureWriteSize},
    {"4 MiB", 4194304, kFixtureWriteSize},
    {"409,600 bytes", kCaptureLimit, 80},
    {"409,600 bytes", kCaptureLimit, 65536},
};
constexpr std::size_t kCaseCount = sizeof kCases / sizeof kCases[0];

constexpr int kRuns = 21;

// The runner keeps no more than the capture limit of what the fixture prints.
std::size_t CapturedBytes(std::size_t printed)
{
    return printed < kCaptureLimit ? printed : kCaptureLimit;
}

std::string FixtureCommand(const RunnerCase& run)
{
    return "\"" + ExeFolder() + "fixture_converter.exe\" --write-size=" +
           std::to_string(run.writeSize) + " --print=" + std::to_string(run.bytes);
}

// A run that captured the wrong amount would make its time meaningless.
double TimeRunner(std::string command, std::size_t expected)
{
    double start = NowMs();
    char* captured = RunConsoleApp(&command[0], "").output;
    double elapsed = NowMs() - start;
    std::size_t got = captured ? lstrlenA(captured) : 0;
    if (!captured || got != expected) {
        std::fprintf(stderr, "bench: runner captured %zu bytes, expected %zu\n", got, expected);
        ExitProcess(1);
    }
    GlobalFree(captured);
    return elapsed;
}

void PrintRow(const RunnerCase& run, double floorMs, double runnerMs)
{
    std::size_t captured = CapturedBytes(run.bytes);
    std::size_t writes = (run.bytes + run.writeSize - 1) / run.writeSize;
    char throughput[16] = "-";
    if (captured)
        std::snprintf(throughput, sizeof throughput, "%.1f", captured / (runnerMs * 1000.0));
    std::printf("  %-14s %6zu %7zu %10.1f %10.1f %7.2f %13s\n", run.label, run.writeSize, writes,
                floorMs, runnerMs, runnerMs / floorMs, throughput);
}

}  // namespace

int main()
{
    std::vector<double> floorRuns[kCaseCount];
    std::vector<double> runnerRuns[kCaseCount];

    // One untimed round first: the first starts of an exe pay for loading it.
    for (const RunnerCase& run : kCases) {
        TimeBareStart(FixtureCommand(run));
        TimeRunner(FixtureCommand(run), CapturedBytes(run.bytes));
    }

    for (int round = 0; round < kRuns; ++round) {
        for (std::size_t i = 0; i < kCaseCount; ++i) {
            std::string command = FixtureCommand(kCases[i]);
            std::size_t expected = CapturedBytes(kCases[i].bytes);
            // Whichever goes second finds the exe warmer: swap the order each round.
            if (round % 2) {
                runnerRuns[i].push_back(TimeRunner(command, expected));
                floorRuns[i].push_back(TimeBareStart(command));
            } else {
                floorRuns[i].push_back(TimeBareStart(command));
                runnerRuns[i].push_back(TimeRunner(command, expected));
            }
        }
    }

    std::printf("Runner overhead: RunConsoleApp against a bare start with output to NUL\n");
    std::printf("(median ms of %d runs each, interleaved; MB/s = captured bytes / runner time)\n\n",
                kRuns);
    std::printf("  %-14s %6s %7s %10s %10s %7s %13s\n", "fixture prints", "write", "writes",
                "floor ms", "runner ms", "ratio", "capture MB/s");
    double ratioAtLimit = 0;
    for (std::size_t i = 0; i < kCaseCount; ++i) {
        if (kCases[i].writeSize != kFixtureWriteSize)
            continue;
        double floorMs = Median(floorRuns[i]);
        double runnerMs = Median(runnerRuns[i]);
        PrintRow(kCases[i], floorMs, runnerMs);
        if (kCases[i].bytes == kCaptureLimit)
            ratioAtLimit = runnerMs / floorMs;
    }
    std::printf("  the full capture again, in writes of other sizes:\n");
    for (std::size_t i = 0; i < kCaseCount; ++i) {
        if (kCases[i].writeSize != kFixtureWriteSize)
            PrintRow(kCases[i], Median(floorRuns[i]), Median(runnerRuns[i]));
    }
    // For information: what lifts it above 1 is the cost of each of the
    // converter's writes into a pipe, as the rows of other write sizes show.
    std::printf("\nrunner/floor at %zu bytes: %.2f (the converter's pipe writes, not the runner)\n",
                kCaptureLimit, ratioAtLimit);
    return 0;
}
