#include "runner_faults.h"

#include <cstddef>
#include <thread>
#include <vector>

namespace {

template <typename Call>
Call SystemCall(const char* name)
{
    return reinterpret_cast<Call>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), name)));
}

using ReadCall = BOOL(WINAPI*)(HANDLE, LPVOID, DWORD, LPDWORD, LPOVERLAPPED);
using TerminateJobCall = BOOL(WINAPI*)(HANDLE, UINT);

// The reads still to go through before the one that fails, plus one; 0
// while no read is to fail.
volatile LONG readsUntilFailure = 0;
volatile LONG slowJobEnds = 0;
DWORD lateEndMs = 0;
std::vector<std::thread> lateEnds;

BOOL WINAPI ReadOfTests(HANDLE file, LPVOID into, DWORD size, LPDWORD got, LPOVERLAPPED overlapped)
{
    static auto system = SystemCall<ReadCall>("ReadFile");
    if (InterlockedCompareExchange(&readsUntilFailure, 0, 0) > 0 &&
        InterlockedDecrement(&readsUntilFailure) == 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return system(file, into, size, got, overlapped);
}

// The job's processes, each opened to be ended and waited for.
std::vector<HANDLE> ProcessesOf(HANDLE job)
{
    // The list's ids run on past its one-element array.
    ULONG_PTR buffer[2 + 64] = {};
    auto* list = reinterpret_cast<JOBOBJECT_BASIC_PROCESS_ID_LIST*>(buffer);
    const ULONG_PTR* ids =
        buffer + offsetof(JOBOBJECT_BASIC_PROCESS_ID_LIST, ProcessIdList) / sizeof(ULONG_PTR);
    std::vector<HANDLE> processes;
    if (!QueryInformationJobObject(job, JobObjectBasicProcessIdList, buffer, sizeof buffer, nullptr))
        return processes;
    for (DWORD i = 0; i < list->NumberOfProcessIdsInList && i < 64; ++i)
        if (HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE,
                                         static_cast<DWORD>(ids[i])))
            processes.push_back(process);
    return processes;
}

BOOL WINAPI TerminateJobOfTests(HANDLE job, UINT exitCode)
{
    static auto system = SystemCall<TerminateJobCall>("TerminateJobObject");
    if (!InterlockedCompareExchange(&slowJobEnds, 0, 0))
        return system(job, exitCode);
    if (lateEndMs == 0)
        return TRUE;
    std::vector<HANDLE> processes = ProcessesOf(job);
    if (processes.empty())
        return TRUE;
    TerminateProcess(processes.front(), exitCode);
    CloseHandle(processes.front());
    processes.erase(processes.begin());
    DWORD lateMs = lateEndMs;
    lateEnds.emplace_back([processes, exitCode, lateMs] {
        Sleep(lateMs);
        for (HANDLE process : processes) {
            TerminateProcess(process, exitCode);
            CloseHandle(process);
        }
    });
    return TRUE;
}

}  // namespace

// The names MinGW gives the import pointers of these stdcall calls.
extern "C" ReadCall readImport asm("__imp__ReadFile@20");
ReadCall readImport = ReadOfTests;
extern "C" TerminateJobCall terminateJobImport asm("__imp__TerminateJobObject@8");
TerminateJobCall terminateJobImport = TerminateJobOfTests;

FailingRead::FailingRead(LONG readsBefore)
{
    InterlockedExchange(&readsUntilFailure, readsBefore + 1);
}

FailingRead::~FailingRead()
{
    InterlockedExchange(&readsUntilFailure, 0);
}

SlowJobEnds::SlowJobEnds(DWORD lateMs)
{
    lateEndMs = lateMs;
    InterlockedExchange(&slowJobEnds, 1);
}

SlowJobEnds::~SlowJobEnds()
{
    InterlockedExchange(&slowJobEnds, 0);
    for (std::thread& late : lateEnds)
        late.join();
    lateEnds.clear();
}
