/*
 * Worker threads share one Pool: each draws the next command's index from an atomic counter, runs
 * that command to its end and comes back for another until the list runs out. The calling thread
 * only creates the workers and waits for them, so the Pool can live on its stack. A pipe or
 * process that can't be made ends the whole bench, from whichever thread met the failure.
 */
#include "bench/bare_starts_at_once.h"

#include <windows.h>

#include <atomic>
#include <cstdio>

#include "bench/bench_timing.h"

namespace {

struct Pool {
    const std::vector<std::string>* commandLines = nullptr;
    std::atomic<std::size_t> next{0};
};

[[noreturn]] void CantStart(const std::string& commandLine)
{
    std::fprintf(stderr, "bench: can't start %s\n", commandLine.c_str());
    ExitProcess(1);
}

HANDLE KillOnCloseJob()
{
    HANDLE job = CreateJobObjectA(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (job)
        SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    return job;
}

void RunToItsEnd(std::string commandLine)
{
    SECURITY_ATTRIBUTES inheritable = {};
    inheritable.nLength = sizeof inheritable;
    inheritable.bInheritHandle = TRUE;
    HANDLE outputRead = nullptr;
    HANDLE outputWrite = nullptr;
    if (!CreatePipe(&outputRead, &outputWrite, &inheritable, 65536))
        CantStart(commandLine);
    SetHandleInformation(outputRead, HANDLE_FLAG_INHERIT, 0);
    HANDLE nullDevice = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    &inheritable, OPEN_EXISTING, 0, nullptr);

    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    startup.hStdInput = nullDevice;
    startup.hStdOutput = outputWrite;
    startup.hStdError = outputWrite;
    PROCESS_INFORMATION child = {};
    HANDLE job = KillOnCloseJob();
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, TRUE,
                        CREATE_SUSPENDED | CREATE_NO_WINDOW, nullptr, nullptr, &startup, &child))
        CantStart(commandLine);
    AssignProcessToJobObject(job, child.hProcess);
    ResumeThread(child.hThread);
    // The parent's copy of the write end must be gone before the read loop: a pipe reports its end
    // only once its last write handle is closed, so ReadFile would otherwise block after the child
    // has exited.
    CloseHandle(outputWrite);
    CloseHandle(nullDevice);

    static thread_local char drained[4096];
    DWORD got = 0;
    // Read first, wait after: a child whose output overfills the pipe blocks in its write until
    // somebody reads, and would never exit.
    while (ReadFile(outputRead, drained, sizeof drained, &got, nullptr) && got > 0) {
    }
    WaitForSingleObject(child.hProcess, INFINITE);
    CloseHandle(outputRead);
    CloseHandle(child.hProcess);
    CloseHandle(child.hThread);
    CloseHandle(job);
}

DWORD WINAPI StartOneAfterAnother(void* shared)
{
    Pool& pool = *static_cast<Pool*>(shared);
    // Each index is handed out once. With 3 commands and 2 workers, the first draws give 0 and 1,
    // whichever worker ends first gets 2, and the draws of 3 and 4 end both loops.
    for (std::size_t i = pool.next++; i < pool.commandLines->size(); i = pool.next++)
        RunToItsEnd((*pool.commandLines)[i]);
    return 0;
}

}  // namespace

double TimeBareStartsAtOnce(const std::vector<std::string>& commandLines, int atOnce)
{
    Pool pool;
    pool.commandLines = &commandLines;
    std::vector<HANDLE> starters;
    double start = NowMs();
    for (int i = 0; i < atOnce; ++i)
        if (HANDLE thread = CreateThread(nullptr, 0, StartOneAfterAnother, &pool, 0, nullptr))
            starters.push_back(thread);
    for (HANDLE thread : starters)
        WaitForSingleObject(thread, INFINITE);
    double elapsed = NowMs() - start;
    for (HANDLE thread : starters)
        CloseHandle(thread);
    return elapsed;
}
