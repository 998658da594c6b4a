#include "bench/bare_start.h"

#include <windows.h>

#include <cstdio>

#include "bench/bench_timing.h"

// Opening the device counts, as the runner's pipes count for the runner.
double TimeBareStart(std::string commandLine, unsigned long creationFlags)
{
    double start = NowMs();

    SECURITY_ATTRIBUTES inheritable = {};
    inheritable.nLength = sizeof inheritable;
    inheritable.bInheritHandle = TRUE;
    HANDLE nullDevice = CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    &inheritable, OPEN_EXISTING, 0, nullptr);

    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = nullDevice;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);

    PROCESS_INFORMATION child = {};
    if (nullDevice == INVALID_HANDLE_VALUE ||
        !CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, TRUE, creationFlags, nullptr, nullptr,
                        &startup, &child)) {
        std::fprintf(stderr, "bench: can't start %s\n", commandLine.c_str());
        ExitProcess(1);
    }
    WaitForSingleObject(child.hProcess, INFINITE);
    CloseHandle(child.hProcess);
    CloseHandle(child.hThread);
    CloseHandle(nullDevice);

    return NowMs() - start;
}
