// Starts that go on off the window's thread: a stop, the session's end and
// a failure while they are on their way, a converter that ends before the
// window's thread has looked, and siblings started side by side.
#include "runner/console_runner.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "child_processes.h"
#include "converter_signal.h"
#include "exe_folder.h"
#include "handle_count.h"
#include "held_process_starts.h"
#include "recorded_run_window.h"
#include "recorded_runner_notice.h"
#include "row_name.h"
#include "run_watchdog.h"

namespace {

std::string FixtureCommand(const std::string& arguments)
{
    return "\"" + ExeFolder() + "fixture_converter.exe\" " + arguments;
}

struct Ended {
    bool held = false;  // the output came back
    std::string output;
    bool stopped = false;
    bool notStarted = false;
    RunnerFailure startFailure = RunnerFailure::OutOfMemory;
};

Ended Finished(ChildRun* app)
{
    RunResult run = FinishChildRun(app);
    Ended ended;
    ended.held = run.output != nullptr;
    if (run.output)
        ended.output = run.output;
    ended.stopped = run.stopped;
    ended.notStarted = run.notStarted;
    ended.startFailure = run.startFailure;
    GlobalFree(run.output);
    return ended;
}

// Every run to its end, each by its index in `runs`.
std::vector<Ended> DriveToTheEnd(const std::vector<ChildRun*>& runs)
{
    std::vector<Ended> ended(runs.size());
    while (ChildRun* app = WaitForEndedRun())
        for (std::size_t i = 0; i < runs.size(); ++i)
            if (runs[i] == app)
                ended[i] = Finished(app);
    return ended;
}

bool WaitUntilHeld(LONG count)
{
    for (DWORD start = GetTickCount(); GetTickCount() - start < 10000; Sleep(5))
        if (HeldStarts() == count)
            return true;
    return false;
}

class StartsOnTheirWay : public testing::Test {
protected:
    void SetUp() override
    {
        RecordedRunnerNotices().clear();
        MSG message;
        PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
    }
    void TearDown() override { LetStartsGo(); }
};

enum class Ending { Stop, SessionEnd };

struct EndingCase {
    const char* name;
    Ending ending;
};

void PrintTo(const EndingCase& row, std::ostream* out)
{
    *out << row.name;
}

class EndingWhileStarting : public StartsOnTheirWay,
                            public testing::WithParamInterface<EndingCase> {};

}  // namespace

// Starts held in the system's CreateProcess: the window's thread has its
// runs back at once all the same. A stop then is seen by each start, whose
// child is ended before it ever runs; at the session's end the wait for the
// stopped runs covers their starts too, and returns with nothing left.
TEST_P(EndingWhileStarting, LeavesNoConverterAndNoneEverRuns)
{
    constexpr int kRuns = 3;
    RunWatchdog watchdog(60000);
    std::vector<std::unique_ptr<ConverterSignal>> ran;
    std::vector<std::string> commands;
    for (int i = 0; i < kRuns; ++i) {
        ran.push_back(std::make_unique<ConverterSignal>("on-their-way-" + std::to_string(i)));
        commands.push_back(FixtureCommand(ran.back()->Action() + " --no-tape --text=ran --sleep=20000"));
    }
    HoldStarts();
    std::vector<ChildRun*> runs;
    for (std::string& command : commands) {
        RunnerFailure failure;
        runs.push_back(StartChildRun(command.c_str(), "", nullptr, failure));
        ASSERT_NE(runs.back(), nullptr);
    }
    ASSERT_TRUE(WaitUntilHeld(kRuns)) << "the starts were not on their way";

    EXPECT_TRUE(StopAllChildRuns());
    if (GetParam().ending == Ending::SessionEnd) {
        std::thread letGo([] {
            Sleep(300);
            LetStartsGo();
        });
        DWORD start = GetTickCount();
        AwaitStoppedChildRuns();
        DWORD awaitedMs = GetTickCount() - start;
        letGo.join();
        EXPECT_GE(awaitedMs, 250u) << "returned before the starts had settled";
        EXPECT_LT(awaitedMs, 5000u);
        EXPECT_EQ(ChildProcessId(GetCurrentProcessId(), "fixture_converter.exe"), 0u)
            << "a converter is left";
    }
    LetStartsGo();
    std::vector<Ended> ended = DriveToTheEnd(runs);

    for (int i = 0; i < kRuns; ++i) {
        EXPECT_TRUE(ended[i].stopped) << i;
        EXPECT_FALSE(ended[i].notStarted) << i;
        EXPECT_TRUE(ended[i].held) << i;
        EXPECT_EQ(ended[i].output, "") << i;
        EXPECT_FALSE(ran[i]->WaitSet(0)) << i << " ran";
    }
    EXPECT_EQ(ChildProcessId(GetCurrentProcessId(), "fixture_converter.exe"), 0u)
        << "a converter is left";
    EXPECT_TRUE(RecordedRunnerNotices().empty());
}

INSTANTIATE_TEST_SUITE_P(Endings, EndingWhileStarting,
                         testing::Values(EndingCase{"Stop", Ending::Stop},
                                         EndingCase{"SessionEnd", Ending::SessionEnd}),
                         RowName());

// A start that fails on its way ends its own run with why, shows nothing,
// and leaves the runs beside it alone; a stop after it stops nothing.
TEST_F(StartsOnTheirWay, AFailedStartAmongGoodOnesEndsItsRunAlone)
{
    RunWatchdog watchdog(60000);
    std::vector<std::string> commands = {FixtureCommand("--no-tape --text=first"),
                                         "no_such_converter_here.exe \"a.wav\" \"b.cdt\"",
                                         FixtureCommand("--no-tape --text=third")};
    std::vector<ChildRun*> runs;
    for (const std::string& command : commands) {
        RunnerFailure failure = RunnerFailure::OutputNotRead;
        runs.push_back(StartChildRun(command.c_str(), "", nullptr, failure));
        ASSERT_NE(runs.back(), nullptr) << command;
    }
    std::vector<Ended> ended(runs.size());
    while (ChildRun* app = WaitForEndedRun()) {
        if (app == runs[1]) {
            EXPECT_FALSE(StopChildRun(app));
        }
        for (std::size_t i = 0; i < runs.size(); ++i)
            if (runs[i] == app)
                ended[i] = Finished(app);
    }

    EXPECT_TRUE(ended[1].notStarted);
    EXPECT_EQ(ended[1].startFailure, RunnerFailure::NotStarted);
    EXPECT_FALSE(ended[1].held);
    EXPECT_FALSE(ended[1].stopped);
    EXPECT_EQ(ended[0].output, "first");
    EXPECT_EQ(ended[2].output, "third");
    EXPECT_FALSE(ended[0].notStarted || ended[2].notStarted);
    EXPECT_TRUE(RecordedRunnerNotices().empty());
}

// The window's thread busy from the ask to past the converter's end: the
// end is told once, as it went, and a stop after it finds nothing to stop.
TEST_F(StartsOnTheirWay, AConverterThatEndsBeforeTheWindowLooksEndsAsItWent)
{
    RunWatchdog watchdog(60000);
    ConverterSignal ended("ended-unseen");
    std::string command = FixtureCommand("--no-tape --text=quick " + ended.Action());
    RunnerFailure failure;
    ChildRun* app = StartChildRun(command.c_str(), "", nullptr, failure);
    ASSERT_NE(app, nullptr);
    ASSERT_TRUE(ended.WaitSet(20000));
    Sleep(1000);

    EXPECT_FALSE(StopChildRun(app));
    ASSERT_EQ(WaitForEndedRun(), app);
    Ended run = Finished(app);
    EXPECT_EQ(run.output, "quick");
    EXPECT_FALSE(run.stopped);
    EXPECT_EQ(WaitForEndedRun(), nullptr);
}

// Children started side by side each inherit their own pipe ends alone: a
// run's output ends with its own converter, not with a sibling's that was
// starting at the same moment and still runs.
TEST_F(StartsOnTheirWay, SiblingsStartedAtOnceHoldNoRunsOutput)
{
    constexpr int kQuick = 14;
    RunWatchdog watchdog(60000);
    ConverterSignal go("siblings-go");
    std::string slowCommand = FixtureCommand("--no-tape --wait-for=" + go.name + " --text=slow");
    std::vector<std::string> quickCommands;
    for (int i = 0; i < kQuick; ++i)
        quickCommands.push_back(FixtureCommand("--no-tape --text=" + std::to_string(i)));
    RunnerFailure failure;
    ChildRun* slow = StartChildRun(slowCommand.c_str(), "", nullptr, failure);
    ASSERT_NE(slow, nullptr);
    std::vector<ChildRun*> quick;
    for (const std::string& command : quickCommands) {
        quick.push_back(StartChildRun(command.c_str(), "", nullptr, failure));
        ASSERT_NE(quick.back(), nullptr);
    }

    for (int told = 0; told < kQuick; ++told) {
        ChildRun* app = WaitForEndedRun();
        ASSERT_NE(app, slow) << "the slow one ended first";
        int i = 0;
        while (i < kQuick && quick[i] != app)
            ++i;
        ASSERT_LT(i, kQuick);
        Ended ended = Finished(app);
        EXPECT_FALSE(ended.stopped) << i << ": ended only by the watchdog";
        EXPECT_EQ(ended.output, std::to_string(i));
    }
    SetEvent(go.event);
    ASSERT_EQ(WaitForEndedRun(), slow);
    EXPECT_EQ(Finished(slow).output, "slow");
}

// Runs stopped on their way, and starts that failed there, release all
// they held.
TEST_F(StartsOnTheirWay, StartsEndedOnTheirWayLeaveNoHandlesBehind)
{
    RunWatchdog watchdog(120000);
    auto runBatch = [] {
        std::string stopped = FixtureCommand("--no-tape --text=never");
        std::string missing = "no_such_converter_here.exe";
        for (int i = 0; i < 10; ++i) {
            HoldStarts();
            RunnerFailure failure;
            std::vector<ChildRun*> runs = {StartChildRun(stopped.c_str(), "", nullptr, failure),
                                           StartChildRun(missing.c_str(), "", nullptr, failure)};
            WaitUntilHeld(2);
            StopChildRun(runs[0]);
            LetStartsGo();
            DriveToTheEnd(runs);
        }
    };
    runBatch();  // the first runs open what the process keeps for good
    int before = CountProcessHandles(GetCurrentProcessId());
    ASSERT_GT(before, 0);
    runBatch();
    EXPECT_EQ(CountProcessHandles(GetCurrentProcessId()), before);
}
