#include "runner/console_runner.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include <thread>

#include "child_processes.h"
#include "converter_signal.h"
#include "exe_folder.h"
#include "fixture/fixture_pattern.h"
#include "handle_count.h"
#include "recorded_run_window.h"
#include "recorded_runner_notice.h"
#include "row_name.h"

namespace {

// The fixture converter is built beside this test exe.
std::string FixtureCommand(const std::string& arguments)
{
    return "\"" + ExeFolder() + "fixture_converter.exe\" " + arguments;
}

// Runs the command and keeps the output as a string; `held` tells whether
// the runner returned anything at all.
struct CapturedRun {
    bool held = false;
    std::string output;  // up to the first zero, as the caller sees it
    unsigned long exitCode = 0;
    bool stopped = false;
};

CapturedRun RunCaptured(std::string command, const char* input = "")
{
    CapturedRun result;
    ::RunResult run = RunConsoleApp(&command[0], input);
    if (run.output) {
        result.held = true;
        result.output = run.output;
        GlobalFree(run.output);
    }
    result.exitCode = run.exitCode;
    result.stopped = run.stopped;
    return result;
}

struct RunCase {
    const char* name;
    const char* arguments;
    const char* input;
    std::string expected;
};

class ConsoleRunner : public testing::TestWithParam<RunCase> {
protected:
    void SetUp() override { RecordedRunnerNotices().clear(); }
};

}  // namespace

TEST_P(ConsoleRunner, CapturesStandardOutput)
{
    const RunCase& c = GetParam();
    CapturedRun result = RunCaptured(FixtureCommand(c.arguments), c.input);
    ASSERT_TRUE(result.held);
    EXPECT_EQ(result.output.size(), c.expected.size());
    EXPECT_TRUE(result.output == c.expected);
    EXPECT_TRUE(RecordedRunnerNotices().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Fixture, ConsoleRunner,
    testing::Values(
        RunCase{"PrintsNothing", "", "", ""},
        RunCase{"ExitsAtOnce", "--exit=0", "", ""},
        RunCase{"PrintsSomeLines", "--print=4096", "", FixturePattern(4096)},
        RunCase{"PrintsExactlyTheLimit", "--print=409600", "", FixturePattern(kCaptureLimit)},
        RunCase{"PrintsMoreThanTheLimit", "--print=500000", "", FixturePattern(kCaptureLimit)},
        RunCase{"ReadsAndDropsWhatComesAfterTheLimit", "--print=10485760", "",
                FixturePattern(kCaptureLimit)},
        RunCase{"ZeroByteEndsTheText", "--zero", "", "before"},
        RunCase{"ErrorOutputJoinsTheOutputInOrder", "--text=one --stderr=two --text=three --stderr=four",
                "", "onetwothreefour"},
        // As 2>&1 makes them: two handles on one pipe.
        RunCase{"ErrorOutputOutlivesAClosedOutput", "--text=one --close-stdout --stderr=two", "",
                "onetwo"},
        RunCase{"SeesTheEndOfAnEmptyInput", "--stdin", "", "stdin 0 bytes\r\n"},
        RunCase{"ReadsTheWholeInput", "--stdin", "hello, converter", "stdin 16 bytes\r\n"},
        RunCase{"KeepsOutputOfACrash", "--text=partial --crash", "", "partial"},
        RunCase{"KeepsOutputOfAFailure", "--text=failing --exit=7", "", "failing"},
        // The grandchild holds a copy of the output pipe: the output ends only
        // when it has ended too.
        RunCase{"WaitsForAGrandchildHoldingTheOutput", "--text=parent --spawn=300", "",
                "parentgrandchild-done"},
        RunCase{"PassesArgumentsAsSplit", "--no-tape --echo \"a b\" c", "",
                "argv[1]=[--no-tape]\r\nargv[2]=[--echo]\r\nargv[3]=[a b]\r\nargv[4]=[c]\r\n"}),
    RowName());

struct ExitCase {
    const char* name;
    const char* arguments;
    unsigned long exitCode;
};

class ConsoleRunnerExit : public testing::TestWithParam<ExitCase> {};

TEST_P(ConsoleRunnerExit, ReportsTheExitCodeTheChildEndedWith)
{
    const ExitCase& c = GetParam();
    CapturedRun result = RunCaptured(FixtureCommand(c.arguments));
    ASSERT_TRUE(result.held);
    EXPECT_EQ(result.exitCode, c.exitCode);
}

INSTANTIATE_TEST_SUITE_P(
    Fixture, ConsoleRunnerExit,
    testing::Values(ExitCase{"Success", "--no-tape", 0},
                    ExitCase{"ErrorCode", "--exit=7", 7},
                    ExitCase{"MinusOne", "--exit=-1", 0xFFFFFFFF},
                    ExitCase{"AccessViolation", "--crash", 0xC0000005},
                    // Crashes that meet no handler in the converter: each ends
                    // it with its exception code.
                    ExitCase{"UnhandledAccessViolation", "--unhandled --crash", 0xC0000005},
                    ExitCase{"UnhandledBreakpoint", "--unhandled --break", 0x80000003},
                    ExitCase{"UncaughtCppException", "--unhandled --raise=E06D7363", 0xE06D7363}),
    RowName());

TEST(ConsoleRunnerLimits, ZeroLiesJustBehindAFullCapture)
{
    std::string command = FixtureCommand("--print=409600");
    char* captured = RunConsoleApp(&command[0], "").output;
    ASSERT_NE(captured, nullptr);
    EXPECT_EQ(captured[kCaptureLimit - 1], FixtureByte(kCaptureLimit - 1));
    EXPECT_EQ(captured[kCaptureLimit], '\0');
    GlobalFree(captured);
}

TEST(ConsoleRunnerLimits, BytesAfterAZeroArriveButAreNotShown)
{
    std::string command = FixtureCommand("--zero");
    char* captured = RunConsoleApp(&command[0], "").output;
    ASSERT_NE(captured, nullptr);
    EXPECT_EQ(std::string(captured, 13), std::string("before\0after\0", 13));
    GlobalFree(captured);
}

TEST(ConsoleRunnerFailures, MissingProgramCannotStart)
{
    RecordedRunnerNotices().clear();
    CapturedRun result = RunCaptured("no_such_converter_here.exe \"a.wav\" \"b.cdt\"");
    EXPECT_FALSE(result.held);
    EXPECT_EQ(RecordedRunnerNotices(), std::vector<std::string>{"Can't start console app"});
}

TEST(ConsoleRunnerFailures, ChildKilledMidRunKeepsWhatItPrinted)
{
    RecordedRunnerNotices().clear();
    ConverterSignal ready("test-killed-mid-run");
    std::thread killer(EndChildrenWhenReady, ready.event, GetCurrentProcessId(),
                       "fixture_converter.exe");
    // Were the kill to fail, the sleep would still end the test in 20 s.
    CapturedRun result = RunCaptured(
        FixtureCommand("--text=started " + ready.Action() + " --sleep=20000 --text=finished"));
    killer.join();
    ASSERT_TRUE(result.held);
    EXPECT_EQ(result.output, "started");
    EXPECT_TRUE(RecordedRunnerNotices().empty());
}

// What the converter started and left behind ends with the run, whether it
// holds the output or not.
TEST(ConsoleRunnerLimits, ARunLeavesNothingOfItsOwnRunning)
{
    CapturedRun result = RunCaptured(FixtureCommand("--start=30000 --no-tape"));
    ASSERT_TRUE(result.held);
    unsigned long startedId = 0;
    ASSERT_EQ(std::sscanf(result.output.c_str(), "started %lu", &startedId), 1) << result.output;

    HANDLE started = OpenProcess(SYNCHRONIZE, FALSE, startedId);
    if (started) {
        EXPECT_EQ(WaitForSingleObject(started, 1000), WAIT_OBJECT_0) << "still running";
        CloseHandle(started);
    }
}

namespace {

// Whether the child reached this process's inheritable event `probe`: the
// fixture sets the event that the handle value names in itself.
std::string SetHandleAction(HANDLE probe)
{
    return "--no-tape --set-handle=" + std::to_string(reinterpret_cast<UINT_PTR>(probe));
}

// Starts the fixture as a program that hands every inheritable handle on.
bool RunInheritingAll(std::string command)
{
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child = {};
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                        nullptr, &startup, &child))
        return false;
    bool ended = WaitForSingleObject(child.hProcess, 10000) == WAIT_OBJECT_0;
    CloseHandle(child.hProcess);
    CloseHandle(child.hThread);
    return ended;
}

}  // namespace

// Only its three standard handles reach the child, not every inheritable
// handle of the front-end.
TEST(ConsoleRunnerLimits, InheritableHandlesOfOursStayOurs)
{
    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
    HANDLE probe = CreateEventA(&inheritable, TRUE, FALSE, nullptr);
    ASSERT_NE(probe, nullptr);
    // The way of telling works: a child that inherits it sets it.
    ASSERT_TRUE(RunInheritingAll(FixtureCommand(SetHandleAction(probe))));
    ASSERT_EQ(WaitForSingleObject(probe, 0), WAIT_OBJECT_0) << "the fixture cannot tell";
    ResetEvent(probe);

    CapturedRun result = RunCaptured(FixtureCommand(SetHandleAction(probe)));
    EXPECT_TRUE(result.held);
    EXPECT_EQ(WaitForSingleObject(probe, 0), static_cast<DWORD>(WAIT_TIMEOUT))
        << "the child got our handle";
    CloseHandle(probe);
}

TEST(ConsoleRunnerFailures, RunsLeaveNoHandlesBehind)
{
    auto runBatch = [] {
        for (int i = 0; i < 20; ++i) {
            RunCaptured(FixtureCommand("--print=4096"));
            RunCaptured(FixtureCommand("--stdin"), "some input");
            RunCaptured("no_such_converter_here.exe");
        }
    };
    runBatch();  // the first runs open what the process keeps for good
    int before = CountProcessHandles(GetCurrentProcessId());
    ASSERT_GT(before, 0);
    runBatch();
    EXPECT_EQ(CountProcessHandles(GetCurrentProcessId()), before);
}

// The converter is never disturbed by the capture limit: a converter that
// checks its writes sees every one of them succeed.
TEST(ConsoleRunnerLimits, EveryWritePastTheLimitSucceeds)
{
    RecordedRunnerNotices().clear();
    CapturedRun result = RunCaptured(FixtureCommand("--checked --print=1048576 --exit=0"));
    ASSERT_TRUE(result.held);
    EXPECT_EQ(result.exitCode, 0u) << "a write failed";
    EXPECT_TRUE(result.output == FixturePattern(kCaptureLimit));
    EXPECT_FALSE(result.stopped);
}

namespace {

class ConsoleRunnerLive : public testing::Test {
protected:
    void SetUp() override
    {
        RecordedRunnerNotices().clear();
        RecordedOutputShows().clear();
        RecordedOutputShowTimes().clear();
        LastStopAnswer() = false;
        // A thread has a message queue once it has asked for a message.
        MSG message;
        PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
    }

    // Posts `message` to this thread once `ready` is set.
    std::thread PostWhenReady(const ConverterSignal& ready, UINT message, DWORD delayMs = 0)
    {
        DWORD thread = GetCurrentThreadId();
        HANDLE event = ready.event;
        return std::thread([=] {
            if (WaitForSingleObject(event, 10000) == WAIT_OBJECT_0) {
                Sleep(delayMs);
                PostThreadMessageA(thread, message, 0, 0);
            }
        });
    }
};

}  // namespace

// The output is shown while the child runs, in batches: 20,000 writes of one
// byte make a handful of updates, not thousands.
TEST_F(ConsoleRunnerLive, ShowsTheOutputWhileItArrivesInBatches)
{
    DWORD start = GetTickCount();
    CapturedRun result = RunCaptured(
        FixtureCommand("--text=first --sleep=400 --write-size=1 --print=20000 --sleep=200"));
    DWORD elapsed = GetTickCount() - start;
    ASSERT_TRUE(result.held);

    const std::vector<std::size_t>& shows = RecordedOutputShows();
    ASSERT_FALSE(shows.empty());
    EXPECT_EQ(shows.front(), 5u) << "the first line waited for the rest";
    for (std::size_t i = 1; i < shows.size(); ++i)
        EXPECT_GT(shows[i], shows[i - 1]);
    // One batch for every 80 ms of the run at most, and the last.
    EXPECT_LE(shows.size(), elapsed / 80 + 2) << elapsed << " ms";
}

// Once the window has taken all there was, the runner's timer rests until
// the reader tells of more: what comes after a silence is shown as it
// comes, not first as the run ends 1.5 s later.
TEST_F(ConsoleRunnerLive, ShowsWhatComesAfterASilenceAsItComes)
{
    CapturedRun result =
        RunCaptured(FixtureCommand("--text=first --sleep=500 --text=second --sleep=1500"));
    DWORD ended = GetTickCount();
    ASSERT_TRUE(result.held);
    ASSERT_EQ(result.output, "firstsecond");

    const std::vector<std::size_t>& shows = RecordedOutputShows();
    const std::vector<DWORD>& times = RecordedOutputShowTimes();
    auto whole = std::find(shows.begin(), shows.end(), result.output.size());
    ASSERT_NE(whole, shows.end()) << "the second text was never shown";
    EXPECT_GT(ended - times[whole - shows.begin()], 1000u) << "shown only as the run ended";
}

TEST_F(ConsoleRunnerLive, StopEndsTheChildAndWhatItStartedAtOnce)
{
    ConverterSignal ready("runner-stop");
    std::thread stopper = PostWhenReady(ready, kStopMessage);
    DWORD start = GetTickCount();
    CapturedRun result =
        RunCaptured(FixtureCommand("--start=30000 " + ready.Action() + " --sleep=20000 --text=late"));
    DWORD elapsed = GetTickCount() - start;
    stopper.join();

    EXPECT_TRUE(LastStopAnswer());
    EXPECT_TRUE(result.stopped);
    EXPECT_LT(elapsed, 5000u);
    ASSERT_TRUE(result.held);
    unsigned long startedId = 0;
    ASSERT_EQ(std::sscanf(result.output.c_str(), "started %lu", &startedId), 1) << result.output;
    EXPECT_EQ(result.output.find("late"), std::string::npos);
    if (HANDLE started = OpenProcess(SYNCHRONIZE, FALSE, startedId)) {
        EXPECT_EQ(WaitForSingleObject(started, 1000), WAIT_OBJECT_0) << "its child runs on";
        CloseHandle(started);
    }
}

// A WM_QUIT that arrives during the run is for the loop outside it.
TEST_F(ConsoleRunnerLive, QuitDuringTheRunIsPostedAgainAfter)
{
    ConverterSignal ready("runner-quit");
    std::thread quitter = PostWhenReady(ready, WM_QUIT);
    CapturedRun result = RunCaptured(FixtureCommand(ready.Action() + " --sleep=300 --text=done"));
    quitter.join();

    EXPECT_EQ(result.output, "done");
    MSG message;
    EXPECT_TRUE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}
