// The processes of a run (runner/run_processes.h): whether any lives, and
// ending them all.
#include "runner/run_processes.h"

#include <tlhelp32.h>

#include <cstddef>

#include "runner/child_start.h"

namespace {

// The most ids a job's list is read for; a job that holds more is judged by
// its count.
constexpr std::size_t kListedMost = 64;

bool Lives(HANDLE process)
{
    return WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
}

bool CountSaysEmpty(HANDLE job)
{
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting = {};
    return QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &accounting,
                                     sizeof accounting, nullptr) &&
           accounting.ActiveProcesses == 0;
}

// An id the job lists may be of a process that is gone, and may since be
// another's: a process that cannot be opened is gone, and one out of the job
// is not of it.
bool LivesInJob(DWORD id, HANDLE job)
{
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, id);
    if (!process)
        return false;
    BOOL inJob = TRUE;
    bool lives = Lives(process) && (!IsProcessInJob(process, job, &inJob) || inJob);
    CloseHandle(process);
    return lives;
}

// By the processes the job lists, not by its count: under Wine 8 a job can
// go on counting a console host that never ran, for good, while its list
// shows that process gone.
bool JobIsEmpty(HANDLE job)
{
    // The list's ids run on past its one-element array.
    constexpr std::size_t kHead = offsetof(JOBOBJECT_BASIC_PROCESS_ID_LIST, ProcessIdList);
    ULONG_PTR buffer[kHead / sizeof(ULONG_PTR) + kListedMost] = {};
    auto* list = reinterpret_cast<JOBOBJECT_BASIC_PROCESS_ID_LIST*>(buffer);
    const ULONG_PTR* ids = buffer + kHead / sizeof(ULONG_PTR);
    if (!QueryInformationJobObject(job, JobObjectBasicProcessIdList, buffer, sizeof buffer,
                                   nullptr) ||
        list->NumberOfProcessIdsInList < list->NumberOfAssignedProcesses)
        return CountSaysEmpty(job);
    for (DWORD i = 0; i < list->NumberOfProcessIdsInList; ++i)
        if (LivesInJob(static_cast<DWORD>(ids[i]), job))
            return false;
    return true;
}

FILETIME MadeAt(HANDLE process)
{
    FILETIME made = {}, exited, kernel, user;
    GetProcessTimes(process, &made, &exited, &kernel, &user);
    return made;
}

bool Before(const FILETIME& a, const FILETIME& b)
{
    return CompareFileTime(&a, &b) < 0;
}

bool Held(const ChildRun& run, DWORD id)
{
    const Descendants& found = run.descendants;
    for (int i = 0; i < found.count; ++i)
        if (found.ids[i] == id)
            return true;
    return id == run.child.dwProcessId;
}

// Where the process that `parent` names is the child or one we hold, when
// it was made; false for any other.
bool HeldParentMadeAt(const ChildRun& run, DWORD parent, FILETIME& madeAt)
{
    if (parent == run.child.dwProcessId) {
        madeAt = MadeAt(run.child.hProcess);
        return true;
    }
    const Descendants& found = run.descendants;
    for (int i = 0; i < found.count; ++i)
        if (found.ids[i] == parent) {
            madeAt = found.madeAt[i];
            return true;
        }
    return false;
}

// Holds the process `entry` names if it is a child of one we hold. Ids pass
// on: a process made before the one its parent id names had a parent of that
// id before it; one made after the snapshot has an id the snapshot saw for
// another.
bool TakeIfChild(ChildRun& run, const PROCESSENTRY32W& entry, const FILETIME& snapshotAt)
{
    FILETIME parentMadeAt;
    if (!HeldParentMadeAt(run, entry.th32ParentProcessID, parentMadeAt))
        return false;
    HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE | PROCESS_QUERY_INFORMATION,
                                 FALSE, entry.th32ProcessID);
    if (!process)
        return false;
    FILETIME madeAt = MadeAt(process);
    if (Before(madeAt, parentMadeAt) || Before(snapshotAt, madeAt)) {
        CloseHandle(process);
        return false;
    }
    Descendants& found = run.descendants;
    found.processes[found.count] = process;
    found.ids[found.count] = entry.th32ProcessID;
    found.madeAt[found.count] = madeAt;
    ++found.count;
    return true;
}

// Takes in hand the child's descendants that are not held yet; returns how
// many it found.
int FindDescendants(ChildRun& run)
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return 0;
    FILETIME snapshotAt;
    GetSystemTimeAsFileTime(&snapshotAt);
    Descendants& found = run.descendants;
    int before = found.count;
    // A child may come before its parent in the snapshot: it is gone through
    // again until nothing more turns up.
    for (bool more = true; more;) {
        more = false;
        PROCESSENTRY32W entry = {};
        entry.dwSize = sizeof entry;
        for (BOOL got = Process32FirstW(snapshot, &entry);
             got && found.count < Descendants::kMost; got = Process32NextW(snapshot, &entry))
            if (!Held(run, entry.th32ProcessID) && TakeIfChild(run, entry, snapshotAt))
                more = true;
    }
    CloseHandle(snapshot);
    return found.count - before;
}

}  // namespace

// Without a job the system keeps no list of what the child started: that is
// found by the parents' ids before the child is ended, and again after each
// round of ends, for what was started meanwhile.
bool EndChild(ChildRun& run)
{
    if (run.job) {
        bool ran = !JobIsEmpty(run.job);
        TerminateJobObject(run.job, kStopExitCode);
        return ran;
    }
    FindDescendants(run);
    bool ran = StillRuns(run);
    TerminateProcess(run.child.hProcess, kStopExitCode);
    int ended = 0;
    do {
        for (; ended < run.descendants.count; ++ended)
            TerminateProcess(run.descendants.processes[ended], kStopExitCode);
    } while (FindDescendants(run) > 0);
    return ran;
}

bool StillRuns(ChildRun& run)
{
    if (run.job)
        return !JobIsEmpty(run.job);
    if (Lives(run.child.hProcess))
        return true;
    for (int i = 0; i < run.descendants.count; ++i)
        if (Lives(run.descendants.processes[i]))
            return true;
    return false;
}
