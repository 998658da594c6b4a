// The runner calls SetInformationJobObject through its import pointer, which
// this file defines in place of the system's import library: every call in
// the test exe comes here, has its limits noted, and goes on to the
// system's own unchanged.
#include "recorded_job_limits.h"

namespace {

DWORD lastFlags = 0;

using SetInformationCall = BOOL(WINAPI*)(HANDLE, JOBOBJECTINFOCLASS, LPVOID, DWORD);

BOOL WINAPI SetInformationJobObjectOfTests(HANDLE job, JOBOBJECTINFOCLASS kind, LPVOID information,
                                           DWORD size)
{
    static auto system = reinterpret_cast<SetInformationCall>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "SetInformationJobObject")));
    // Both kinds of limits begin with the basic ones.
    bool limits = kind == JobObjectBasicLimitInformation || kind == JobObjectExtendedLimitInformation;
    if (limits && size >= sizeof(JOBOBJECT_BASIC_LIMIT_INFORMATION))
        lastFlags = static_cast<const JOBOBJECT_BASIC_LIMIT_INFORMATION*>(information)->LimitFlags;
    return system(job, kind, information, size);
}

}  // namespace

// The name MinGW gives the import pointer of the stdcall SetInformationJobObject.
extern "C" SetInformationCall setInformationJobObjectImport asm("__imp__SetInformationJobObject@16");
SetInformationCall setInformationJobObjectImport = SetInformationJobObjectOfTests;

DWORD LastJobLimitFlags()
{
    return lastFlags;
}

void ForgetJobLimits()
{
    lastFlags = 0;
}
