// Which processes a stop ends and waits for: a stop soon after the converter
// started, also with a job that counts a process it does not hold; and
// without a job, what the converter started.
#include "runner/console_runner.h"

#include <windows.h>

#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "converter_signal.h"
#include "exe_folder.h"
#include "failing_job_assignment.h"
#include "recorded_run_window.h"
#include "row_name.h"
#include "runner_faults.h"

namespace {

std::string FixtureCommand(const std::string& actions)
{
    return "\"" + ExeFolder() + "fixture_converter.exe\" " + actions;
}

bool Gone(HANDLE process)
{
    return WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
}

// A process that has ended, held open so that its id stays its own.
HANDLE EndedProcess()
{
    std::string command = FixtureCommand("--exit=0");
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                        nullptr, &startup, &process))
        return nullptr;
    CloseHandle(process.hThread);
    WaitForSingleObject(process.hProcess, 10000);
    return process.hProcess;
}

// The fixture's processes below this one, parents before their children,
// each opened to be waited for and ended.
std::vector<HANDLE> FixturesBelowUs()
{
    std::vector<DWORD> ids{GetCurrentProcessId()};
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    for (std::size_t parent = 0; parent < ids.size(); ++parent) {
        PROCESSENTRY32 entry = {};
        entry.dwSize = sizeof entry;
        for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
            if (entry.th32ParentProcessID == ids[parent] &&
                lstrcmpiA(entry.szExeFile, "fixture_converter.exe") == 0)
                ids.push_back(entry.th32ProcessID);
    }
    CloseHandle(snapshot);
    std::vector<HANDLE> processes;
    for (std::size_t i = 1; i < ids.size(); ++i)
        if (HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, ids[i]))
            processes.push_back(process);
    return processes;
}

// Waits, 10 s at most, until `count` of the fixture's processes run below
// this one.
std::vector<HANDLE> AwaitFixturesBelowUs(std::size_t count)
{
    DWORD since = GetTickCount();
    std::vector<HANDLE> found = FixturesBelowUs();
    while (found.size() < count && GetTickCount() - since < 10000) {
        for (HANDLE process : found)
            CloseHandle(process);
        Sleep(10);
        found = FixturesBelowUs();
    }
    return found;
}

class RunProcesses : public testing::Test {
protected:
    void SetUp() override
    {
        // A thread has a message queue once it has asked for a message; a
        // stop meant for a run before is not for this one.
        MSG message;
        PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
        while (PeekMessageA(&message, nullptr, kStopMessage, kStopMessage, PM_REMOVE)) {
        }
    }
};

struct SoonCase {
    const char* name;
    bool ghost;  // the job counts and lists a process that has ended
    int tries;
};

void PrintTo(const SoonCase& row, std::ostream* out)
{
    *out << row.name;
}

class StopSoonAfterTheStart : public RunProcesses, public testing::WithParamInterface<SoonCase> {};

}  // namespace

// Stops come 0-40 ms after the start is asked for, as in a queue, where Stop
// meets converters that have just started: each ends the run within a
// moment, and none is "could not be ended".
TEST_P(StopSoonAfterTheStart, EndsTheRunAtOnceEveryTime)
{
    HANDLE ghost = EndedProcess();
    ASSERT_NE(ghost, nullptr);
    std::optional<GhostInJob> counted;
    if (GetParam().ghost)
        counted.emplace(GetProcessId(ghost));
    DWORD thread = GetCurrentThreadId();
    for (int i = 0; i < GetParam().tries && !HasFailure(); ++i) {
        DWORD delayMs = static_cast<DWORD>(i % 41);
        std::thread stopper([=] {
            Sleep(delayMs);
            PostThreadMessageA(thread, kStopMessage, 0, 0);
        });
        std::string command = FixtureCommand("--no-tape --sleep=20000");
        DWORD start = GetTickCount();
        RunResult run = RunConsoleApp(&command[0], "");
        DWORD tookMs = GetTickCount() - start;
        stopper.join();
        if (run.output)
            GlobalFree(run.output);

        EXPECT_TRUE(run.stopped) << "try " << i << ", " << delayMs << " ms";
        EXPECT_FALSE(run.notEnded) << "try " << i << ", " << delayMs << " ms";
        EXPECT_LT(tookMs, 4000u) << "try " << i << ", " << delayMs << " ms";
    }
    counted.reset();
    CloseHandle(ghost);
}

INSTANTIATE_TEST_SUITE_P(Jobs, StopSoonAfterTheStart,
                         testing::Values(SoonCase{"AsTheSystemCounts", false, 100},
                                         SoonCase{"WithAGhostInTheJob", true, 10}),
                         RowName());

namespace {

// Without a job, as where the front-end's own job takes no other.
struct DescendantCase {
    const char* name;
    const char* converter;  // its actions; SIGNAL, then GO waits for the test
    std::size_t started;    // the fixture's processes below the converter then
    bool endsFirst;         // the converter ends by itself before the stop
    bool unending;          // the system does not end what the converter started
};

void PrintTo(const DescendantCase& row, std::ostream* out)
{
    *out << row.name;
}

class WithoutAJob : public RunProcesses, public testing::WithParamInterface<DescendantCase> {};

std::string Replaced(std::string text, const std::string& what, const std::string& with)
{
    std::size_t at = text.find(what);
    if (at != std::string::npos)
        text.replace(at, what.size(), with);
    return text;
}

}  // namespace

// The stop ends the converter's children and theirs, found by their
// parents' ids, also once the converter has ended; one the system does not
// end keeps the run 5 s and makes it "could not be ended".
TEST_P(WithoutAJob, AStopEndsWhatTheConverterStarted)
{
    const DescendantCase& c = GetParam();
    ConverterSignal ready("processes-ready");
    ConverterSignal go("processes-go");
    std::vector<HANDLE> tree;  // the converter first
    DWORD thread = GetCurrentThreadId();
    std::thread stopper([&] {
        if (!ready.WaitSet(30000))
            return;
        tree = AwaitFixturesBelowUs(c.started + 1);
        SetEvent(go.event);
        if (c.endsFirst && !tree.empty())
            WaitForSingleObject(tree.front(), 10000);
        PostThreadMessageA(thread, kStopMessage, 0, 0);
    });
    std::string actions = Replaced(Replaced(c.converter, "SIGNAL", ready.Action()), "GO",
                                   "--wait-for=" + go.name);
    std::string command = FixtureCommand(actions);
    FailNextJobAssignment();
    std::optional<UnendingGrandchildren> unending;
    if (c.unending)
        unending.emplace();
    DWORD start = GetTickCount();
    RunResult run = RunConsoleApp(&command[0], "");
    DWORD tookMs = GetTickCount() - start;
    unending.reset();
    stopper.join();
    if (run.output)
        GlobalFree(run.output);

    EXPECT_EQ(tree.size(), c.started + 1) << "processes of the run seen before the stop";
    EXPECT_TRUE(run.stopped);
    EXPECT_EQ(run.notEnded, c.unending);
    if (c.unending) {
        EXPECT_GE(tookMs, 5000u);
        EXPECT_LT(tookMs, 10000u);
    } else {
        EXPECT_LT(tookMs, 4000u);
    }
    for (std::size_t i = 0; i < tree.size(); ++i) {
        EXPECT_EQ(Gone(tree[i]), !c.unending || i == 0) << "process " << i << " of the run";
        TerminateProcess(tree[i], 1);
        CloseHandle(tree[i]);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, WithoutAJob,
    testing::Values(
        DescendantCase{"ItsChildrenAndTheirs",
                       "--no-tape --start-tree=30000 --start=30000 SIGNAL --sleep=20000", 3, false,
                       false},
        DescendantCase{"OfAConverterThatEndedByItself",
                       "--no-tape --start-tree=30000 SIGNAL GO --exit=0", 2, true, false},
        DescendantCase{"OneThatCannotBeEnded", "--no-tape --start-tree=30000 SIGNAL --sleep=20000",
                       2, false, true}),
    RowName());
