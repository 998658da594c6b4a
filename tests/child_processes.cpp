#include "child_processes.h"

#include <tlhelp32.h>

void EndChildrenWhenReady(HANDLE ready, DWORD parent, const char* exeName)
{
    if (WaitForSingleObject(ready, 10000) != WAIT_OBJECT_0)
        return;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
        if (entry.th32ParentProcessID != parent || lstrcmpiA(entry.szExeFile, exeName) != 0)
            continue;
        if (HANDLE child = OpenProcess(PROCESS_TERMINATE, FALSE, entry.th32ProcessID)) {
            TerminateProcess(child, 1);
            CloseHandle(child);
        }
    }
    CloseHandle(snapshot);
}

DWORD ChildProcessId(DWORD parent, const char* exeName)
{
    DWORD found = 0;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more && !found;
         more = Process32Next(snapshot, &entry)) {
        if (entry.th32ParentProcessID == parent && lstrcmpiA(entry.szExeFile, exeName) == 0)
            found = entry.th32ProcessID;
    }
    CloseHandle(snapshot);
    return found;
}
