// Several runs at once, driven by the one loop on this thread.
#include "runner/console_runner.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "converter_signal.h"
#include "exe_folder.h"
#include "recorded_run_window.h"
#include "recorded_runner_notice.h"
#include "run_watchdog.h"

namespace {

std::string FixtureCommand(const std::string& arguments)
{
    return "\"" + ExeFolder() + "fixture_converter.exe\" " + arguments;
}

struct Ended {
    std::string output;
    bool held = false;
    bool stopped = false;
};

// Drives every run until none is left; what each left, by its context.
std::map<void*, Ended> DriveToTheEnd()
{
    std::map<void*, Ended> ended;
    while (ChildRun* app = WaitForEndedRun()) {
        void* context = ChildRunContext(app);
        RunResult run = FinishChildRun(app);
        Ended& one = ended[context];
        one.held = run.output != nullptr;
        if (run.output)
            one.output = run.output;
        one.stopped = run.stopped;
        GlobalFree(run.output);
    }
    return ended;
}

class SeveralRuns : public testing::Test {
protected:
    void SetUp() override
    {
        RecordedRunnerNotices().clear();
        LastShownByContext().clear();
        ToldEnds().clear();
        // A thread has a message queue once it has asked for a message.
        MSG message;
        PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
    }
};

}  // namespace

// One wait of the system holds 63 handles besides the loop's messages:
// 70 runs in progress at once must all be seen to end, each with its own
// output, shown to the window (as far as it got) under its own context.
TEST_F(SeveralRuns, MoreRunsThanOneWaitCanHoldAllEnd)
{
    constexpr int kRuns = 70;
    ConverterSignal go("several-runs-go");
    std::vector<std::string> commands;
    std::vector<int> contexts(kRuns);
    for (int i = 0; i < kRuns; ++i) {
        commands.push_back(FixtureCommand("--no-tape --wait-for=" + go.name + " --text=" +
                                          std::to_string(i)));
    }
    RunWatchdog watchdog(120000);
    for (int i = 0; i < kRuns; ++i) {
        RunnerFailure failure;
        ASSERT_NE(StartChildRun(&commands[i][0], "", &contexts[i], failure), nullptr) << i;
    }
    SetEvent(go.event);
    std::map<void*, Ended> ended = DriveToTheEnd();

    ASSERT_EQ(ended.size(), static_cast<std::size_t>(kRuns));
    for (int i = 0; i < kRuns; ++i) {
        const Ended& one = ended[&contexts[i]];
        EXPECT_FALSE(one.stopped) << i;
        EXPECT_EQ(one.output, std::to_string(i));
        EXPECT_LE(LastShownByContext()[&contexts[i]], one.output.size()) << i;
    }
    EXPECT_EQ(WaitForEndedRun(), nullptr);
    EXPECT_TRUE(RecordedRunnerNotices().empty());
}

// A stop of one run leaves the others to end as they would have.
TEST_F(SeveralRuns, StoppingOneRunLeavesTheOthers)
{
    ConverterSignal go("several-runs-stop-one");
    std::string waiting = FixtureCommand("--no-tape --wait-for=" + go.name + " --text=ran");
    std::string first = waiting;
    std::string second = waiting;
    int stoppedContext = 0;
    int keptContext = 0;
    RunWatchdog watchdog(60000);
    RunnerFailure failure;
    ChildRun* stopped = StartChildRun(&first[0], "", &stoppedContext, failure);
    ASSERT_NE(stopped, nullptr);
    ASSERT_NE(StartChildRun(&second[0], "", &keptContext, failure), nullptr);

    EXPECT_TRUE(StopChildRun(stopped));
    SetEvent(go.event);
    std::map<void*, Ended> ended = DriveToTheEnd();

    ASSERT_EQ(ended.size(), 2u);
    EXPECT_TRUE(ended[&stoppedContext].stopped);
    EXPECT_EQ(ended[&stoppedContext].output, "");
    EXPECT_FALSE(ended[&keptContext].stopped);
    EXPECT_EQ(ended[&keptContext].output, "ran");
}

// Runs that end together are told one a message, as the window's own loop
// dispatches them, so that its input and painting come between two ends;
// every one is told, once.
TEST_F(SeveralRuns, RunsEndingTogetherAreToldOneAMessage)
{
    constexpr std::size_t kRuns = 8;
    ConverterSignal go("several-runs-told");
    std::string command = FixtureCommand("--no-tape --wait-for=" + go.name);
    std::vector<std::string> commands(kRuns, command);
    std::vector<ChildRun*> runs;
    RunWatchdog watchdog(60000);
    for (std::string& each : commands) {
        RunnerFailure failure;
        runs.push_back(StartChildRun(&each[0], "", nullptr, failure));
        ASSERT_NE(runs.back(), nullptr);
    }
    SetEvent(go.event);
    // All have ended before the loop looks.
    Sleep(1500);

    DWORD start = GetTickCount();
    while (ToldEnds().size() < kRuns && GetTickCount() - start < 30000) {
        MsgWaitForMultipleObjectsEx(0, nullptr, 100, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            std::size_t toldBefore = ToldEnds().size();
            DispatchMessageW(&message);
            EXPECT_LE(ToldEnds().size(), toldBefore + 1);
        }
    }

    std::vector<ChildRun*> told = ToldEnds();
    std::sort(told.begin(), told.end());
    std::sort(runs.begin(), runs.end());
    EXPECT_EQ(told, runs);
    for (ChildRun* app : runs)
        GlobalFree(FinishChildRun(app).output);
}

