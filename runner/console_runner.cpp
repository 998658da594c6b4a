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

// A job that ends every process in it once its last handle is closed: ours
// after the run, or the system's when the front-end ends, however it ends.
// Nothing the converter starts outlives the run or the front-end.
HANDLE MakeKillOnCloseJob()
{
    HANDLE job = CreateJobObjectA(nullptr, nullptr);
    if (!job)
        return nullptr;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
        CloseHandle(job);
        return nullptr;
    }
    return job;
}

}  // namespace

ConsoleRun RunConsoleApp(char* commandLine, const char* input)
{
    ConsoleRun run;
    char* captured = static_cast<char*>(GlobalAlloc(GMEM_FIXED, kCaptureLimit + 1));
    if (!captured) {
        ShowRunnerNotice("Out of memory");
        return run;
    }

    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);

    SECURITY_ATTRIBUTES inheritable = {};
    inheritable.nLength = sizeof inheritable;
    inheritable.lpSecurityDescriptor = nullptr;
    inheritable.bInheritHandle = TRUE;

    HANDLE outputRead = nullptr;
    HANDLE outputWrite = nullptr;
    if (!CreatePipe(&outputRead, &outputWrite, &inheritable, 0)) {
        ShowRunnerNotice("Can't open pipe");
        GlobalFree(captured);
        return run;
    }
    startup.hStdOutput = outputWrite;
    // Error output joins standard output, as 2>&1 does: a converter's
    // messages reach the report where they were written.
    startup.hStdError = outputWrite;

    HANDLE inputRead = nullptr;
    HANDLE inputWrite = nullptr;
    if (!CreatePipe(&inputRead, &inputWrite, &inheritable, 0)) {
        ShowRunnerNotice("Can't open pipe");
        CloseHandle(outputRead);
        CloseHandle(outputWrite);
        GlobalFree(captured);
        return run;
    }
    startup.hStdInput = inputRead;

    KeepOutOfChild(outputRead);
    KeepOutOfChild(inputWrite);

    // Started suspended and let go once in the job, so it can start nothing
    // outside it. Without a job (none to be had, or the front-end's own job
    // takes no other) the converter runs as it would have anyway.
    HANDLE job = MakeKillOnCloseJob();
    PROCESS_INFORMATION child = {};
    if (!CreateProcessA(nullptr, commandLine, nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr,
                        nullptr, &startup, &child)) {
        ShowRunnerNotice("Can't start console app");
        CloseIfOpen(job);
        CloseHandle(inputRead);
        CloseHandle(inputWrite);
        CloseHandle(outputRead);
        CloseHandle(outputWrite);
        GlobalFree(captured);
        return run;
    }

    if (job && !AssignProcessToJobObject(job, child.hProcess))
        CloseIfOpen(job);
    ResumeThread(child.hThread);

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
    GetExitCodeProcess(child.hProcess, &run.exitCode);
    CloseHandle(child.hProcess);
    CloseHandle(child.hThread);
    // Ends whatever the converter started and left running.
    CloseIfOpen(job);

    if (captured)
        captured[filled] = '\0';
    run.output = captured;
    return run;
}
