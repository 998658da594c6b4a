// One run of a child, on the caller's thread, which stays the window's:
//
// - The output is read, and the input written, by a thread of its own
//   (runner/output_reader.h), which tells the window of new output by a
//   posted message and of the end of the output by an event.
// - The window's thread waits with MsgWaitForMultipleObjectsEx, without a
//   time limit, for the child's end, the end of the output and its
//   messages, and handles every message waiting after each wake. Messages
//   go to the dialog's keyboard interface or are dispatched; a WM_QUIT is
//   kept and posted again once the run is over.
// - The output pipe is a named pipe made for the run: our end is read
//   overlapped; the child's end is its standard output, and a duplicate of
//   it its standard error, as 2>&1 makes them.
// - The run ends when the output has ended and the child has too. After
//   StopConsoleApp it ends once the child has ended, and waits a moment
//   for the output to end; whatever holds it past that is left reading
//   nothing.
// - Every handle of the run, the reader and the capture area belong to one
//   RunHandles, whose destructor ends the reader first and then releases
//   what is still held.
#include "runner/console_runner.h"

#include <windows.h>

#include "runner/close_handle.h"
#include "runner/output_reader.h"
#include "runner/run_window.h"
#include "runner/runner_notice.h"

namespace {

// The pipe buffers some output while the reader hands the last piece on,
// so a child that writes steadily is not held up meanwhile.
constexpr DWORD kPipeBufferSize = 65536;

// What a stop ends the child with. A child that ended by itself has its own
// code, so this one tells whether it still ran when it was ended; it spells
// "STOP", and no crash code looks like it.
constexpr UINT kStopExitCode = 0x53544F50;

// How long a stop waits until the job holds no live process: ended, a
// process goes in milliseconds; one that does not may write on meanwhile.
constexpr DWORD kEmptyJobWaitMs = 2000;

// How long a stopped run waits for the end of the output once the child has
// ended: what the job held is gone by then, and with it the writers.
constexpr DWORD kOutputAfterStopMs = 250;

struct RunHandles {
    char* captured = nullptr;  // the capture area, until handed to the caller
    OutputReader reader;       // holds our ends of both pipes
    HANDLE outputWrite = nullptr;  // the child's standard output
    HANDLE errorWrite = nullptr;   // its standard error
    HANDLE inputRead = nullptr;    // its standard input
    HANDLE job = nullptr;
    HANDLE jobPort = nullptr;  // hears of the job's processes
    PROCESS_INFORMATION child = {};
    bool stopAsked = false;    // StopConsoleApp has ended the job
    DWORD stoppedAt = 0;       // ... and returned
    bool stopped = false;      // ... while the child still ran

    RunHandles() = default;
    RunHandles(const RunHandles&) = delete;
    RunHandles& operator=(const RunHandles&) = delete;

    ~RunHandles()
    {
        // First: the reader writes into the capture area.
        EndOutputReader(reader);
        CloseIfOpen(outputWrite);
        CloseIfOpen(errorWrite);
        CloseIfOpen(inputRead);
        CloseIfOpen(child.hProcess);
        CloseIfOpen(child.hThread);
        CloseIfOpen(jobPort);
        // Last: ends whatever the child started and left running.
        CloseIfOpen(job);
        if (captured)
            GlobalFree(captured);
    }
};

// The run StopConsoleApp acts on; one at a time, on the one thread.
RunHandles* currentRun = nullptr;

// The child's ends of its pipes must be inheritable to reach it.
SECURITY_ATTRIBUTES Inheritable()
{
    SECURITY_ATTRIBUTES attributes = {};
    attributes.nLength = sizeof attributes;
    attributes.bInheritHandle = TRUE;
    return attributes;
}

// The output pipe: a fresh name, one instance, reading only, local only.
// Our end is kept out of the child; the child's two are inheritable.
bool MakeOutputPipe(RunHandles& run)
{
    static unsigned long pipeCount = 0;
    char name[80];
    wsprintfA(name, "\\\\.\\pipe\\varkeltogui-output-%lu-%lu", GetCurrentProcessId(),
              ++pipeCount);
    HANDLE ours = CreateNamedPipeA(
        name, PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
        PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 0,
        kPipeBufferSize, 0, nullptr);
    if (ours == INVALID_HANDLE_VALUE)
        return false;
    run.reader.outputRead = ours;

    SECURITY_ATTRIBUTES inheritable = Inheritable();
    run.outputWrite = CreateFileA(name, GENERIC_WRITE, 0, &inheritable, OPEN_EXISTING, 0, nullptr);
    if (run.outputWrite == INVALID_HANDLE_VALUE) {
        run.outputWrite = nullptr;
        return false;
    }
    // A handle of its own: a child that closes its standard output can
    // still write its errors.
    if (!DuplicateHandle(GetCurrentProcess(), run.outputWrite, GetCurrentProcess(),
                         &run.errorWrite, 0, TRUE, DUPLICATE_SAME_ACCESS)) {
        run.errorWrite = nullptr;
        return false;
    }
    return true;
}

// The input pipe is an anonymous one, written before the output is read.
// Our end must stay out of the child, which would otherwise hold a copy of
// it and never see the end of its input.
bool MakeInputPipe(RunHandles& run)
{
    SECURITY_ATTRIBUTES inheritable = Inheritable();
    if (!CreatePipe(&run.inputRead, &run.reader.inputWrite, &inheritable, 0))
        return false;
    SetHandleInformation(run.reader.inputWrite, HANDLE_FLAG_INHERIT, 0);
    return true;
}

// A job that ends every process in it once its last handle is closed: ours
// after the run, or the system's when the front-end ends, however it ends.
// Nothing the child starts outlives the run or the front-end. A process in
// it that crashes ends at once with its exception code, never waiting in the
// system's crash dialog for a user who may not be there.
HANDLE MakeKillOnCloseJob()
{
    HANDLE job = CreateJobObjectA(nullptr, nullptr);
    if (!job)
        return nullptr;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags =
        JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
    if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
        CloseHandle(job);
        return nullptr;
    }
    return job;
}

// The handles the child inherits: its three standard ones, and none of the
// other inheritable handles of the front-end. Where the list cannot be made
// (`list` stays nullptr), the child inherits every inheritable handle.
struct InheritedHandles {
    HANDLE handles[3];
    LPPROC_THREAD_ATTRIBUTE_LIST list = nullptr;
    void* storage = nullptr;
    bool initialized = false;

    explicit InheritedHandles(const STARTUPINFOA& startup)
        : handles{startup.hStdInput, startup.hStdOutput, startup.hStdError}
    {
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        storage = HeapAlloc(GetProcessHeap(), 0, size);
        auto made = static_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage);
        initialized = storage && InitializeProcThreadAttributeList(made, 1, 0, &size);
        if (initialized && UpdateProcThreadAttribute(made, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                                     handles, sizeof handles, nullptr, nullptr))
            list = made;
    }
    InheritedHandles(const InheritedHandles&) = delete;
    InheritedHandles& operator=(const InheritedHandles&) = delete;

    ~InheritedHandles()
    {
        if (initialized)
            DeleteProcThreadAttributeList(static_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage));
        if (storage)
            HeapFree(GetProcessHeap(), 0, storage);
    }
};

// Ends the child and everything in its job, or the child alone without one.
void EndChild(RunHandles& run)
{
    if (run.job)
        TerminateJobObject(run.job, kStopExitCode);
    else
        TerminateProcess(run.child.hProcess, kStopExitCode);
}

// Started suspended and let go once in the job, so it can start nothing
// outside it. Without a job (none to be had, or the front-end's own job
// takes no other) the child runs as it would have anyway. No console window
// is made for it at all, hidden or not. A child that cannot be let go is
// ended: it never ran.
bool StartChild(RunHandles& run, char* commandLine)
{
    STARTUPINFOEXA startup = {};
    startup.StartupInfo.cb = sizeof startup.StartupInfo;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.StartupInfo.wShowWindow = SW_HIDE;
    startup.StartupInfo.hStdInput = run.inputRead;
    startup.StartupInfo.hStdOutput = run.outputWrite;
    startup.StartupInfo.hStdError = run.errorWrite;
    DWORD flags = CREATE_SUSPENDED | CREATE_NO_WINDOW;
    InheritedHandles inherited(startup.StartupInfo);
    if (inherited.list) {
        startup.StartupInfo.cb = sizeof startup;
        startup.lpAttributeList = inherited.list;
        flags |= EXTENDED_STARTUPINFO_PRESENT;
    }

    run.job = MakeKillOnCloseJob();
    if (!CreateProcessA(nullptr, commandLine, nullptr, nullptr, TRUE, flags, nullptr, nullptr,
                        &startup.StartupInfo, &run.child))
        return false;
    if (run.job && !AssignProcessToJobObject(run.job, run.child.hProcess))
        CloseIfOpen(run.job);
    if (ResumeThread(run.child.hThread) == static_cast<DWORD>(-1)) {
        EndChild(run);
        return false;
    }

    // From here the output pipe ends only when the child, and whatever it
    // gave its output to, has closed it.
    CloseIfOpen(run.inputRead);
    CloseIfOpen(run.outputWrite);
    CloseIfOpen(run.errorWrite);
    return true;
}

// The job tells through a completion port when it holds no live process,
// which a stop waits for. Without one, a stop waits for the child alone.
void WatchJob(RunHandles& run)
{
    if (!run.job)
        return;
    run.jobPort = CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1);
    if (!run.jobPort)
        return;
    JOBOBJECT_ASSOCIATE_COMPLETION_PORT port = {};
    port.CompletionKey = run.job;
    port.CompletionPort = run.jobPort;
    if (!SetInformationJobObject(run.job, JobObjectAssociateCompletionPortInformation, &port,
                                 sizeof port))
        CloseIfOpen(run.jobPort);
}

bool JobIsEmpty(HANDLE job)
{
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting = {};
    return QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &accounting,
                                     sizeof accounting, nullptr) &&
           accounting.ActiveProcesses == 0;
}

// After the job was ended: until no process of it lives, so none writes to
// the destination any more, or until the time is up. The port was attached
// after the child started, which may have ended before: the count says so.
void WaitUntilTheJobIsEmpty(RunHandles& run)
{
    if (!run.jobPort) {
        WaitForSingleObject(run.child.hProcess, kEmptyJobWaitMs);
        return;
    }
    if (JobIsEmpty(run.job))
        return;
    DWORD start = GetTickCount();
    for (;;) {
        DWORD waited = GetTickCount() - start;
        if (waited >= kEmptyJobWaitMs)
            return;
        DWORD message = 0;
        ULONG_PTR key = 0;
        OVERLAPPED* overlapped = nullptr;
        if (!GetQueuedCompletionStatus(run.jobPort, &message, &key, &overlapped,
                                       kEmptyJobWaitMs - waited))
            return;
        if (message == JOB_OBJECT_MSG_ACTIVE_PROCESS_ZERO)
            return;
    }
}

// Hands every message waiting to the window. WM_QUIT belongs to a message
// loop outside this run: it is kept and posted again after it.
void HandleMessages(bool& quitSeen, int& quitCode)
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            quitSeen = true;
            quitCode = static_cast<int>(message.wParam);
        } else if (!TakeDialogMessage(message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

bool Signalled(HANDLE handle)
{
    return WaitForSingleObject(handle, 0) == WAIT_OBJECT_0;
}

// Until the output has ended and the child too, or, after a stop, the
// child and, for a moment at most, the output. A failed read is told of
// when it comes; the run goes on until the child ends.
void WaitForTheRun(RunHandles& run)
{
    bool quitSeen = false;
    int quitCode = 0;
    bool childEnded = false;
    bool outputEnded = false;
    for (;;) {
        childEnded = childEnded || Signalled(run.child.hProcess);
        if (!outputEnded && Signalled(run.reader.ended)) {
            outputEnded = true;
            if (run.reader.end == OutputEnd::Failed)
                ShowRunnerNotice(RunnerFailure::OutputNotRead);
        }
        DWORD timeout = INFINITE;
        if (childEnded && run.stopAsked && !outputEnded) {
            DWORD waited = GetTickCount() - run.stoppedAt;
            if (waited >= kOutputAfterStopMs)
                break;
            timeout = kOutputAfterStopMs - waited;
        }
        if (childEnded && outputEnded)
            break;

        HANDLE waits[2];
        DWORD count = 0;
        if (!outputEnded)
            waits[count++] = run.reader.ended;
        if (!childEnded)
            waits[count++] = run.child.hProcess;
        MsgWaitForMultipleObjectsEx(count, waits, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        HandleMessages(quitSeen, quitCode);
    }
    if (quitSeen)
        PostQuitMessage(quitCode);
}

}  // namespace

ConsoleRun RunConsoleApp(char* commandLine, const char* input)
{
    RunHandles run;
    run.captured = static_cast<char*>(GlobalAlloc(GMEM_FIXED, kCaptureLimit + 1));
    if (!run.captured) {
        ShowRunnerNotice(RunnerFailure::OutOfMemory);
        return {};
    }
    run.reader.captured = run.captured;
    run.reader.input = input;
    if (!MakeOutputPipe(run) || !MakeInputPipe(run)) {
        ShowRunnerNotice(RunnerFailure::PipeNotMade);
        return {};
    }
    if (!MakeOutputWindow(run.reader)) {
        ShowRunnerNotice(RunnerFailure::OutOfMemory);
        return {};
    }
    if (!StartChild(run, commandLine)) {
        ShowRunnerNotice(RunnerFailure::NotStarted);
        return {};
    }
    WatchJob(run);
    if (!StartOutputReader(run.reader)) {
        EndChild(run);
        ShowRunnerNotice(RunnerFailure::OutOfMemory);
        return {};
    }
    ChildStarted();

    currentRun = &run;
    WaitForTheRun(run);
    currentRun = nullptr;
    EndOutputReader(run.reader);

    ConsoleRun result;
    GetExitCodeProcess(run.child.hProcess, &result.exitCode);
    result.stopped = run.stopped;
    if (run.reader.inputWritten && run.reader.end != OutputEnd::Failed) {
        run.captured[run.reader.filled] = '\0';
        result.output = run.captured;
        run.captured = nullptr;
    }
    return result;
}

bool StopConsoleApp()
{
    if (!currentRun)
        return false;
    RunHandles& run = *currentRun;
    if (run.stopAsked)
        return run.stopped;
    run.stopAsked = true;
    EndChild(run);
    WaitUntilTheJobIsEmpty(run);
    run.stoppedAt = GetTickCount();
    // Ended by us, it has our code; still there, it was running when ended.
    DWORD exitCode = 0;
    GetExitCodeProcess(run.child.hProcess, &exitCode);
    run.stopped = exitCode == kStopExitCode || !Signalled(run.child.hProcess);
    return run.stopped;
}
