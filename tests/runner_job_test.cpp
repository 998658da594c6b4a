// The job a converter runs in, and a converter that could not be let go,
// with a job and without one.
#include "runner/console_runner.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "exe_folder.h"
#include "failing_job_assignment.h"
#include "failing_resume_thread.h"
#include "recorded_job_limits.h"
#include "recorded_runner_notice.h"
#include "row_name.h"

namespace {

std::string FixtureCommand(const std::string& actions)
{
    return "\"" + ExeFolder() + "fixture_converter.exe\" " + actions;
}

struct LimitCase {
    const char* name;
    DWORD flag;
    bool set;
};

}  // namespace

// As the runner hands them to the system, which under Wine is the only place
// they can be read. Ending with the job's last handle is what ends whatever
// the converter started; dying on a crash keeps a crashed converter from
// waiting in the system's crash dialog on Windows (Wine ignores it); a job
// that let its processes break away would let them outlive the run.
TEST(RunnerJob, HasTheLimitsThatKeepTheConverterInHand)
{
    const LimitCase limits[] = {
        {"kill on job close", JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE, true},
        {"die on unhandled exception", JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION, true},
        {"breakaway allowed", JOB_OBJECT_LIMIT_BREAKAWAY_OK, false},
        {"silent breakaway", JOB_OBJECT_LIMIT_SILENT_BREAKAWAY_OK, false},
    };
    ForgetJobLimits();
    std::string command = FixtureCommand("--no-tape");
    RunResult run = RunConsoleApp(&command[0], "");
    ASSERT_NE(run.output, nullptr);
    GlobalFree(run.output);

    DWORD flags = LastJobLimitFlags();
    for (const LimitCase& limit : limits)
        EXPECT_EQ((flags & limit.flag) != 0, limit.set) << limit.name << " in 0x" << std::hex << flags;
}

namespace {

struct UnresumedCase {
    const char* name;
    bool withJob;  // without one, nothing but the runner ends the child
};

void PrintTo(const UnresumedCase& row, std::ostream* out)
{
    *out << row.name;
}

class UnresumedChild : public testing::TestWithParam<UnresumedCase> {};

}  // namespace

// A child that cannot be let go never runs, and is gone by the time the run
// returns: not left suspended for ever, nor ended at some later moment.
TEST_P(UnresumedChild, IsGoneWhenTheRunReturns)
{
    RecordedRunnerNotices().clear();
    if (!GetParam().withJob)
        FailNextJobAssignment();
    FailNextResumeThread();
    std::string command = FixtureCommand("--text=ran");
    RunResult run = RunConsoleApp(&command[0], "");
    HANDLE child = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, ProcessOfFailedResume());

    EXPECT_EQ(run.output, nullptr);
    EXPECT_EQ(RecordedRunnerNotices(), std::vector<std::string>{"Can't start console app"});
    ASSERT_NE(ProcessOfFailedResume(), 0u);
    if (child) {
        EXPECT_EQ(WaitForSingleObject(child, 0), WAIT_OBJECT_0) << "still there";
        TerminateProcess(child, 1);
        CloseHandle(child);
    }
}

INSTANTIATE_TEST_SUITE_P(Jobs, UnresumedChild,
                         testing::Values(UnresumedCase{"WithAJob", true},
                                         UnresumedCase{"WithoutAJob", false}),
                         RowName());
