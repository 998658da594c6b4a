#include "runner_faults.h"

#include <tlhelp32.h>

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
using QueryJobCall = BOOL(WINAPI*)(HANDLE, JOBOBJECTINFOCLASS, LPVOID, DWORD, LPDWORD);
using TerminateCall = BOOL(WINAPI*)(HANDLE, UINT);

// The reads still to go through before the one that fails, plus one; 0
// while no read is to fail.
volatile LONG readsUntilFailure = 0;
volatile LONG slowJobEnds = 0;
DWORD lateEndMs = 0;
std::vector<std::thread> lateEnds;
volatile LONG ghostInJob = 0;
DWORD ghostId = 0;
volatile LONG unendingGrandchildren = 0;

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

BOOL WINAPI QueryJobOfTests(HANDLE job, JOBOBJECTINFOCLASS kind, LPVOID into, DWORD size,
                            LPDWORD got)
{
    static auto system = SystemCall<QueryJobCall>("QueryInformationJobObject");
    if (!system(job, kind, into, size, got))
        return FALSE;
    if (!InterlockedCompareExchange(&ghostInJob, 0, 0))
        return TRUE;
    if (kind == JobObjectBasicAccountingInformation) {
        auto* accounting = static_cast<JOBOBJECT_BASIC_ACCOUNTING_INFORMATION*>(into);
        ++accounting->TotalProcesses;
        ++accounting->ActiveProcesses;
    } else if (kind == JobObjectBasicProcessIdList) {
        auto* list = static_cast<JOBOBJECT_BASIC_PROCESS_ID_LIST*>(into);
        constexpr std::size_t kHead = offsetof(JOBOBJECT_BASIC_PROCESS_ID_LIST, ProcessIdList);
        auto* ids = reinterpret_cast<ULONG_PTR*>(static_cast<char*>(into) + kHead);
        if (list->NumberOfProcessIdsInList < (size - kHead) / sizeof(ULONG_PTR))
            ids[list->NumberOfProcessIdsInList++] = ghostId;
        ++list->NumberOfAssignedProcesses;
    }
    return TRUE;
}

DWORD ParentOf(DWORD id)
{
    DWORD parent = 0;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
        if (entry.th32ProcessID == id)
            parent = entry.th32ParentProcessID;
    CloseHandle(snapshot);
    return parent;
}

BOOL WINAPI TerminateOfTests(HANDLE process, UINT exitCode)
{
    static auto system = SystemCall<TerminateCall>("TerminateProcess");
    if (InterlockedCompareExchange(&unendingGrandchildren, 0, 0) &&
        ParentOf(GetProcessId(process)) != GetCurrentProcessId())
        return TRUE;
    return system(process, exitCode);
}

}  // namespace

// The names MinGW gives the import pointers of these stdcall calls.
extern "C" ReadCall readImport asm("__imp__ReadFile@20");
ReadCall readImport = ReadOfTests;
extern "C" TerminateJobCall terminateJobImport asm("__imp__TerminateJobObject@8");
TerminateJobCall terminateJobImport = TerminateJobOfTests;
extern "C" QueryJobCall queryJobImport asm("__imp__QueryInformationJobObject@20");
QueryJobCall queryJobImport = QueryJobOfTests;
extern "C" TerminateCall terminateImport asm("__imp__TerminateProcess@8");
TerminateCall terminateImport = TerminateOfTests;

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

GhostInJob::GhostInJob(DWORD ghost)
{
    ghostId = ghost;
    InterlockedExchange(&ghostInJob, 1);
}

GhostInJob::~GhostInJob()
{
    InterlockedExchange(&ghostInJob, 0);
}

UnendingGrandchildren::UnendingGrandchildren()
{
    InterlockedExchange(&unendingGrandchildren, 1);
}

UnendingGrandchildren::~UnendingGrandchildren()
{
    InterlockedExchange(&unendingGrandchildren, 0);
}
