// The edges of a run: a stop under a flood, with and without a job; a read
// that fails; processes that the system ends late or not at all; input and
// output at once; the last byte of a fast run shown in slices; and what a
// stop found still running.
#include "runner/console_runner.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "child_processes.h"
#include "converter_signal.h"
#include "exe_folder.h"
#include "failing_job_assignment.h"
#include "fixture/fixture_pattern.h"
#include "recorded_run_window.h"
#include "recorded_runner_notice.h"
#include "row_name.h"
#include "run_watchdog.h"
#include "runner_faults.h"

namespace {

constexpr unsigned long kStopExitCode = 0x53544F50;

std::string FixtureCommand(const std::string& arguments)
{
    return "\"" + ExeFolder() + "fixture_converter.exe\" " + arguments;
}

struct Outcome {
    bool held = false;
    std::string output;
    RunResult run;
    DWORD elapsedMs = 0;
};

Outcome RunToItsEnd(std::string command, const char* input = "")
{
    Outcome outcome;
    DWORD start = GetTickCount();
    outcome.run = RunConsoleApp(&command[0], input);
    outcome.elapsedMs = GetTickCount() - start;
    if (outcome.run.output) {
        outcome.held = true;
        outcome.output = outcome.run.output;
        GlobalFree(outcome.run.output);
        outcome.run.output = nullptr;
    }
    return outcome;
}

// The processes that each "started N" in the output names, opened to be
// waited for and ended.
std::vector<HANDLE> StartedProcesses(const std::string& output)
{
    std::vector<HANDLE> started;
    for (std::size_t at = output.find("started "); at != std::string::npos;
         at = output.find("started ", at + 1)) {
        unsigned long id = 0;
        if (std::sscanf(output.c_str() + at, "started %lu", &id) == 1)
            if (HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, id))
                started.push_back(process);
    }
    return started;
}

bool Gone(HANDLE process, DWORD withinMs)
{
    return WaitForSingleObject(process, withinMs) == WAIT_OBJECT_0;
}

class RunEdges : public testing::Test {
protected:
    void SetUp() override
    {
        RecordedRunnerNotices().clear();
        RecordedOutputShows().clear();
        LastStopAnswer() = false;
        StopsHandled() = 0;
        // A thread has a message queue once it has asked for a message; a
        // stop meant for a run before is not for this one.
        MSG message;
        PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
        while (PeekMessageA(&message, nullptr, kStopMessage, kStopMessage, PM_REMOVE)) {
        }
    }

    // Does `action` once `ready` is set, within 30 s.
    template <typename Action>
    std::thread WhenReady(const ConverterSignal& ready, Action action)
    {
        HANDLE event = ready.event;
        return std::thread([=] {
            if (WaitForSingleObject(event, 30000) == WAIT_OBJECT_0)
                action();
        });
    }

    // Posts a stop to this thread `delayMs` after `ready` is set, which
    // holds the thread `questionMs` before it stops the run.
    std::thread StopWhenReady(const ConverterSignal& ready, DWORD delayMs = 0,
                              DWORD questionMs = 0)
    {
        DWORD thread = GetCurrentThreadId();
        return WhenReady(ready, [=] {
            Sleep(delayMs);
            PostThreadMessageA(thread, kStopMessage, questionMs, 0);
        });
    }

    // However a run goes, it is stopped 30 s after it started.
    RunWatchdog watchdog{30000};
};

}  // namespace

// Two children of the converter flood the output and go on after the stop:
// with a job they are ended with the converter; without one they write on,
// and the reader must hear the stop between reads that never wait.
struct FloodCase {
    const char* name;
    bool withJob;
};

class StopDuringAFlood : public RunEdges, public testing::WithParamInterface<FloodCase> {};

TEST_P(StopDuringAFlood, EndsTheRunAtOnce)
{
    if (!GetParam().withJob)
        FailNextJobAssignment();
    ConverterSignal ready("edges-flood");
    std::thread stopper = StopWhenReady(ready, 500);
    Outcome outcome = RunToItsEnd(FixtureCommand("--flood-child=20000 --flood-child=20000 " +
                                                 ready.Action() + " --sleep=20000"));
    stopper.join();
    std::vector<HANDLE> flooding = StartedProcesses(outcome.output);
    for (HANDLE child : flooding) {
        TerminateProcess(child, 1);
        CloseHandle(child);
    }

    EXPECT_TRUE(LastStopAnswer());
    EXPECT_TRUE(outcome.run.stopped);
    // A second after the stop, as the window promises, and some time more
    // for a busy machine.
    EXPECT_LT(outcome.elapsedMs, 500u + 2000u) << "the stop went unheard during the flood";
    EXPECT_EQ(flooding.size(), 2u) << outcome.output.substr(0, 80);
}

INSTANTIATE_TEST_SUITE_P(Edges, StopDuringAFlood,
                         testing::Values(FloodCase{"WithAJob", true}, FloodCase{"WithoutAJob", false}),
                         RowName());

// A read that fails closes our end at once: a converter with more to write
// finds its writes failing instead of waiting for good, and one that goes
// on regardless is ended a moment later. Either way the run ends as the
// read failure. The read that fails is the one after the output's first
// piece, while the converter writes on.
struct FailedReadCase {
    const char* name;
    const char* converter;  // its actions
    unsigned long exitCode;
};

class FailedRead : public RunEdges, public testing::WithParamInterface<FailedReadCase> {};

TEST_P(FailedRead, EndsTheRunAsTheReadFailure)
{
    FailingRead second(1);
    Outcome outcome = RunToItsEnd(FixtureCommand(std::string("--no-tape ") + GetParam().converter));

    EXPECT_FALSE(outcome.held);
    EXPECT_TRUE(outcome.run.outputNotRead);
    EXPECT_FALSE(outcome.run.stopped) << "the run waited until it was stopped";
    EXPECT_EQ(outcome.run.exitCode, GetParam().exitCode);
    EXPECT_LT(outcome.elapsedMs, 8000u);
    EXPECT_EQ(RecordedRunnerNotices(), std::vector<std::string>{"Can't read output of console app"});
}

INSTANTIATE_TEST_SUITE_P(
    Edges, FailedRead,
    testing::Values(
        // Its checked writes fail: it ends by itself with its own code.
        FailedReadCase{"WritesFailAtOnce", "--checked --pace=2000 --print=1048576 --exit=0", 4},
        FailedReadCase{"GoesOnRegardless", "--print=1048576 --sleep=20000", kStopExitCode}),
    RowName());

// The run we ended ends only once no process of it lives, so that none
// writes to the destination any more: here its child is ended at once and
// what the child started a second later, which the run waits for; letting
// go of the job would end it sooner, but the system may take its time there
// too.
TEST_F(RunEdges, AStoppedRunWaitsUntilNoProcessOfItLives)
{
    SlowJobEnds slow(1000);
    ConverterSignal ready("edges-late-end");
    std::thread stopper = StopWhenReady(ready);
    Outcome outcome =
        RunToItsEnd(FixtureCommand("--no-tape --start=30000 " + ready.Action() + " --sleep=20000"));
    stopper.join();

    EXPECT_TRUE(outcome.run.stopped);
    EXPECT_FALSE(outcome.run.notEnded);
    EXPECT_GE(outcome.elapsedMs, 1000u) << "the run ended before the last process of it";
    std::vector<HANDLE> started = StartedProcesses(outcome.output);
    ASSERT_EQ(started.size(), 1u) << outcome.output;
    EXPECT_TRUE(Gone(started[0], 0)) << "the run ended while a process of it lived";
    CloseHandle(started[0]);
}

// The session's end: the program stops its runs and deletes what they
// wrote once AwaitStoppedChildRuns returns, with no message handled
// between. It returns only once the process that the system ends a second
// late has gone, and ends no run of its own.
TEST_F(RunEdges, AwaitingStoppedRunsReturnsOnceNoProcessOfThemLives)
{
    SlowJobEnds slow(1000);
    ConverterSignal ready("edges-session-end");
    std::string command = FixtureCommand("--no-tape --start=30000 " + ready.Action() + " --sleep=20000");
    RunnerFailure failure = RunnerFailure::NotStarted;
    ChildRun* app = StartChildRun(&command[0], "", nullptr, failure);
    ASSERT_NE(app, nullptr);
    ASSERT_TRUE(ready.WaitSet(20000));
    // Started before the signal, by the converter.
    DWORD converterId = ChildProcessId(GetCurrentProcessId(), "fixture_converter.exe");
    HANDLE grandchild =
        OpenProcess(SYNCHRONIZE, FALSE, ChildProcessId(converterId, "fixture_converter.exe"));
    ASSERT_NE(grandchild, nullptr);

    DWORD start = GetTickCount();
    EXPECT_TRUE(StopChildRun(app));
    AwaitStoppedChildRuns();
    DWORD awaitedMs = GetTickCount() - start;

    EXPECT_TRUE(Gone(grandchild, 0)) << "returned while a process of the run lived";
    EXPECT_GE(awaitedMs, 900u);
    EXPECT_LT(awaitedMs, 5000u);
    CloseHandle(grandchild);
    ASSERT_EQ(WaitForEndedRun(), app);
    RunResult run = FinishChildRun(app);
    EXPECT_TRUE(run.stopped);
    GlobalFree(run.output);
}

// Processes that the system does not end: the run leaves them 5 s after the
// stop and says so; letting go of the run ends them as soon as the system
// can.
TEST_F(RunEdges, ARunWhoseProcessesCannotBeEndedIsLeftAfterAWhile)
{
    HANDLE converter = nullptr;
    Outcome outcome;
    {
        SlowJobEnds never(0);
        ConverterSignal ready("edges-never-ends");
        DWORD thread = GetCurrentThreadId();
        std::thread stopper = WhenReady(ready, [&converter, thread] {
            converter = OpenProcess(SYNCHRONIZE, FALSE,
                                    ChildProcessId(GetCurrentProcessId(), "fixture_converter.exe"));
            PostThreadMessageA(thread, kStopMessage, 0, 0);
        });
        outcome = RunToItsEnd(FixtureCommand("--no-tape " + ready.Action() + " --sleep=20000"));
        stopper.join();
    }

    EXPECT_TRUE(outcome.run.stopped);
    EXPECT_TRUE(outcome.run.notEnded);
    EXPECT_GE(outcome.elapsedMs, 5000u);
    EXPECT_LT(outcome.elapsedMs, 10000u);
    ASSERT_NE(converter, nullptr);
    EXPECT_TRUE(Gone(converter, 2000)) << "the converter outlived its run";
    CloseHandle(converter);
}

// A child that prints more than the pipes hold before it reads its input:
// the input goes in beside the reads.
TEST_F(RunEdges, InputGoesInWhileTheOutputIsRead)
{
    std::string input(100000, 'i');
    Outcome outcome = RunToItsEnd(FixtureCommand("--print=200000 --stdin"), input.c_str());

    EXPECT_FALSE(outcome.run.stopped) << "the run did not end by itself";
    EXPECT_TRUE(outcome.output == FixturePattern(200000) + "stdin 100000 bytes\r\n");
}

// A fast run of short lines: the window is shown the output in slices. A
// run ends once its output and its processes have, whatever the window
// has been shown of it: the output comes back whole all the same.
TEST_F(RunEdges, OutputIsShownInSlicesAndComesBackWhole)
{
    Outcome outcome = RunToItsEnd(FixtureCommand("--no-tape --write-size=65536 --short-lines=409600"));
    ASSERT_EQ(outcome.output.size(), kCaptureLimit);

    const std::vector<std::size_t>& shows = RecordedOutputShows();
    ASSERT_FALSE(shows.empty());
    EXPECT_LE(shows.back(), kCaptureLimit);
    // 6,144 lines a slice at most.
    std::size_t before = 0;
    for (std::size_t shown : shows) {
        EXPECT_GT(shown, before);
        EXPECT_LE(shown - before, 6144u * 3);
        before = shown;
    }
}

// Whether a stop cut the run short is what the job still held when it was
// ended: the converter, or a child of it, that still ran; never the
// converter's exit code.
struct VerdictCase {
    const char* name;
    const char* converter;  // its actions; Stop is pressed once it signals
    DWORD questionMs;       // how long the Stop question is up before Yes
    bool stopped;
};

class StopVerdict : public RunEdges, public testing::WithParamInterface<VerdictCase> {};

TEST_P(StopVerdict, IsWhatTheJobHeld)
{
    ConverterSignal ready("edges-verdict");
    std::thread stopper = StopWhenReady(ready, 0, GetParam().questionMs);
    std::string actions = GetParam().converter;
    actions.replace(actions.find("SIGNAL"), 6, ready.Action());
    Outcome outcome = RunToItsEnd(FixtureCommand(actions));
    stopper.join();

    EXPECT_EQ(StopsHandled(), 1);
    EXPECT_EQ(LastStopAnswer(), GetParam().stopped);
    EXPECT_EQ(outcome.run.stopped, GetParam().stopped);
    EXPECT_LT(outcome.elapsedMs, 8000u);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, StopVerdict,
    testing::Values(
        // A wrapper has handed the work to its child and ended.
        VerdictCase{"WrapperWhoseChildWorks", "--no-tape SIGNAL --wrap=20000", 300, true},
        // The stop's own code, given by the converter itself while the
        // question was up.
        VerdictCase{"EndedByItselfWithTheStopsCode", "--no-tape SIGNAL --exit=1398034256", 1000,
                    false},
        // It ended with 0, but its child still holds the output.
        VerdictCase{"EndedWhileItsChildHoldsTheOutput", "--no-tape --spawn=20000 SIGNAL", 300, true}),
    RowName());
