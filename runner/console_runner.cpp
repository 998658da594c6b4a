#include "runner/console_runner.h"

#include <windows.h>

#include "runner/runner_notice.h"

namespace {

void CloseIfOpen(HANDLE& handle)
{
    if (handle) {
        CloseHandle(handle);
        handle = nullptr;
    }
}

// The pipes must be inheritable for the child's ends, but the front-end's own
// ends must stay out of the child: a child holding a copy of the input pipe's
// write end would never see the end of its input.
void KeepOutOfChild(HANDLE handle)
{
    SetHandleInformation(handle, HANDLE_FLAG_INHERIT, 0);
}

}  // namespace

char* RunConsoleApp(char* commandLine, const char* input)
{
    char* captured = static_cast<char*>(GlobalAlloc(GMEM_FIXED, kCaptureLimit + 1));
    if (!captured) {
        ShowRunnerNotice("Out of memory");
        return nullptr;
    }

    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);

    SECURITY_ATTRIBUTES inheritable = {};
    inheritable.nLength = sizeof inheritable;
    inheritable.lpSecurityDescriptor = nullptr;
    inheritable.bInheritHandle = TRUE;

    HANDLE outputRead = nullptr;
    HANDLE outputWrite = nullptr;
    if (!CreatePipe(&outputRead, &outputWrite, &inheritable, 0)) {
        ShowRunnerNotice("Can't open pipe");
        GlobalFree(captured);
        return nullptr;
    }
    startup.hStdOutput = outputWrite;

    HANDLE inputRead = nullptr;
    HANDLE inputWrite = nullptr;
    if (!CreatePipe(&inputRead, &inputWrite, &inheritable, 0)) {
        ShowRunnerNotice("Can't open pipe");
        CloseHandle(outputRead);
        CloseHandle(outputWrite);
        GlobalFree(captured);
        return nullptr;
    }
    startup.hStdInput = inputRead;

    KeepOutOfChild(outputRead);
    KeepOutOfChild(inputWrite);

    PROCESS_INFORMATION child = {};
    if (!CreateProcessA(nullptr, commandLine, nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &child)) {
        ShowRunnerNotice("Can't start console app");
        CloseHandle(inputRead);
        CloseHandle(inputWrite);
        CloseHandle(outputRead);
        CloseHandle(outputWrite);
        GlobalFree(captured);
        return nullptr;
    }

    // From here the output pipe ends only when the child closes its output.
    CloseIfOpen(inputRead);
    CloseIfOpen(outputWrite);

    DWORD filled = 0;
    const char* pending = input;
    while (true) {
        if (pending) {
            int left = lstrlenA(pending);
            if (left > 0) {
                DWORD written = 0;
                if (!WriteFile(inputWrite, pending, left, &written, nullptr)) {
                    GlobalFree(captured);
                    captured = nullptr;
                    break;
                }
                pending += written;
            }
            // Close as soon as all is written, before the read: a child that
            // reads its input to the end before it prints would wait for us
            // while we wait for its output.
            if (*pending == '\0') {
                CloseIfOpen(inputWrite);
                pending = nullptr;
            }
        }

        if (!outputRead) {
            if (pending)
                continue;
            break;
        }

        // A full area ends the output without asking the pipe: a zero-byte read
        // of a pipe waits for data on Windows instead of returning at once.
        DWORD got = 0;
        if (filled == kCaptureLimit) {
            CloseIfOpen(outputRead);
        } else if (ReadFile(outputRead, captured + filled, kCaptureLimit - filled, &got, nullptr)) {
            filled += got;
            if (got == 0)
                CloseIfOpen(outputRead);
        } else if (GetLastError() == ERROR_BROKEN_PIPE) {
            // Windows reports a broken pipe when the writer closes normally: end of output.
            CloseIfOpen(outputRead);
        } else {
            ShowRunnerNotice("Can't read output of console app");
            GlobalFree(captured);
            captured = nullptr;
            break;
        }
    }

    CloseIfOpen(inputWrite);
    CloseIfOpen(outputRead);

    WaitForSingleObject(child.hProcess, INFINITE);
    CloseHandle(child.hProcess);
    CloseHandle(child.hThread);

    if (captured)
        captured[filled] = '\0';
    return captured;
}
