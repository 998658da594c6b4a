// The runner calls AssignProcessToJobObject through its import pointer,
// which this file defines in place of the system's import library: every
// call in the test exe comes here and goes on to the system's own, unless
// FailNextJobAssignment asked for one failure.
#include "failing_job_assignment.h"

namespace {

bool failNext = false;

using AssignCall = BOOL(WINAPI*)(HANDLE, HANDLE);

BOOL WINAPI AssignProcessToJobObjectOfTests(HANDLE job, HANDLE process)
{
    if (failNext) {
        failNext = false;
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    static auto system = reinterpret_cast<AssignCall>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "AssignProcessToJobObject")));
    return system(job, process);
}

}  // namespace

// The name MinGW gives the import pointer of the stdcall AssignProcessToJobObject.
extern "C" AssignCall assignProcessToJobObjectImport asm("__imp__AssignProcessToJobObject@8");
AssignCall assignProcessToJobObjectImport = AssignProcessToJobObjectOfTests;

void FailNextJobAssignment()
{
    failNext = true;
}
