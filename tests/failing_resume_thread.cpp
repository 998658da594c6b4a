// The runner calls ResumeThread through its import pointer, which this file
// defines in place of the system's import library: every call in the test
// exe comes here and goes on to the system's own ResumeThread, unchanged
// unless FailNextResumeThread asked for one failure.
#include "failing_resume_thread.h"

namespace {

bool failNext = false;
DWORD failedProcess = 0;

using ResumeThreadCall = DWORD(WINAPI*)(HANDLE);

DWORD WINAPI ResumeThreadOfTests(HANDLE thread)
{
    static auto system = reinterpret_cast<ResumeThreadCall>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "ResumeThread")));
    if (!failNext)
        return system(thread);

    failNext = false;
    failedProcess = GetProcessIdOfThread(thread);
    HANDLE unable = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), thread, GetCurrentProcess(), &unable,
                         THREAD_QUERY_LIMITED_INFORMATION, FALSE, 0))
        return static_cast<DWORD>(-1);
    DWORD result = system(unable);
    CloseHandle(unable);
    return result;
}

}  // namespace

// The name MinGW gives the import pointer of the stdcall ResumeThread.
extern "C" ResumeThreadCall resumeThreadImport asm("__imp__ResumeThread@4");
ResumeThreadCall resumeThreadImport = ResumeThreadOfTests;

void FailNextResumeThread()
{
    failNext = true;
}

DWORD ProcessOfFailedResume()
{
    return failedProcess;
}
