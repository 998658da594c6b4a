#include "child_processes.h"

#include <tlhelp32.h>

#include <vector>

namespace {

// The ids of the children of process `parent` that run `exeName`.
std::vector<DWORD> ChildProcessIds(DWORD parent, const char* exeName)
{
    std::vector<DWORD> found;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
        if (entry.th32ParentProcessID == parent && lstrcmpiA(entry.szExeFile, exeName) == 0)
            found.push_back(entry.th32ProcessID);
    }
    CloseHandle(snapshot);
    return found;
}

}  // namespace

void EndChildrenWhenReady(HANDLE ready, DWORD parent, const char* exeName)
{
    if (WaitForSingleObject(ready, 10000) != WAIT_OBJECT_0)
        return;
    for (DWORD childId : ChildProcessIds(parent, exeName)) {
        if (HANDLE child = OpenProcess(PROCESS_TERMINATE, FALSE, childId)) {
            TerminateProcess(child, 1);
            CloseHandle(child);
        }
    }
}

DWORD ChildProcessId(DWORD parent, const char* exeName)
{
    std::vector<DWORD> found = ChildProcessIds(parent, exeName);
    return found.empty() ? 0 : found.front();
}
