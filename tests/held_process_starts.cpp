// The runner calls CreateProcessA through its import pointer, which this
// file defines in place of the system's import library: every call in the
// test exe comes here and goes on to the system's own, once let go.
#include "held_process_starts.h"

namespace {

// Set while starts go on freely.
HANDLE startsGo = CreateEventA(nullptr, TRUE, TRUE, nullptr);
volatile LONG held = 0;

// A start never waits longer: a runner that waited for its own start would
// fail its test instead of hanging it.
constexpr DWORD kLongestHoldMs = 10000;

using CreateProcessCall = BOOL(WINAPI*)(LPCSTR, LPSTR, LPSECURITY_ATTRIBUTES,
                                        LPSECURITY_ATTRIBUTES, BOOL, DWORD, LPVOID, LPCSTR,
                                        LPSTARTUPINFOA, LPPROCESS_INFORMATION);

BOOL WINAPI CreateProcessAOfTests(LPCSTR application, LPSTR commandLine,
                                  LPSECURITY_ATTRIBUTES processAttributes,
                                  LPSECURITY_ATTRIBUTES threadAttributes, BOOL inherit,
                                  DWORD flags, LPVOID environment, LPCSTR folder,
                                  LPSTARTUPINFOA startup, LPPROCESS_INFORMATION started)
{
    static auto system = reinterpret_cast<CreateProcessCall>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "CreateProcessA")));
    InterlockedIncrement(&held);
    WaitForSingleObject(startsGo, kLongestHoldMs);
    InterlockedDecrement(&held);
    return system(application, commandLine, processAttributes, threadAttributes, inherit, flags,
                  environment, folder, startup, started);
}

}  // namespace

// The name MinGW gives the import pointer of the stdcall CreateProcessA.
extern "C" CreateProcessCall createProcessAImport asm("__imp__CreateProcessA@40");
CreateProcessCall createProcessAImport = CreateProcessAOfTests;

void HoldStarts()
{
    ResetEvent(startsGo);
}

void LetStartsGo()
{
    SetEvent(startsGo);
}

LONG HeldStarts()
{
    return InterlockedCompareExchange(&held, 0, 0);
}
