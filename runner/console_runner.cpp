// One run of a child, on the caller's thread, which stays the window's:
//
// - The thread waits with MsgWaitForMultipleObjectsEx for three things at
//   once: the read of the child's output, the child's end and the thread's
//   messages. It waits without a time limit, except while output it has not
//   shown yet is waiting for the end of its batch interval.
// - The output pipe is a named pipe made for the run: our end is read
//   overlapped; the child's end is its standard output, and a duplicate of it
//   its standard error, as 2>&1 makes them.
// - Each read goes straight into the capture area at the fill count and asks
//   for all the room left. Once the area is full, reads go into a small area
//   and are dropped: the child never meets a broken pipe because of us.
// - The output ends when the pipe breaks, once every copy of the child's end
//   is closed. The run ends when the output has ended and the child has too;
//   after StopConsoleApp, as soon as the child has ended.
// - Messages go to the dialog's keyboard interface or are dispatched; a
//   WM_QUIT is kept and posted again once the run is over.
// - Every handle of the run and the capture area belong to one RunHandles,
//   whose destructor releases what is still held; a read still pending is
//   cancelled and waited for first, since it writes into memory of ours.
#include "runner/console_runner.h"

#include <windows.h>

#include "runner/run_window.h"
#include "runner/runner_notice.h"

namespace {

// Output that arrives within this time is shown in one piece, so the cost
// of showing it goes with the time the child runs, not with its writes.
constexpr DWORD kBatchMs = 80;

// The pipe buffers some output while the window is busy showing the last
// piece, so a child that writes steadily is not held up meanwhile.
constexpr DWORD kPipeBufferSize = 65536;

void CloseIfOpen(HANDLE& handle)
{
    if (handle) {
        CloseHandle(handle);
        handle = nullptr;
    }
}

struct RunHandles {
    char* captured = nullptr;  // the capture area, until handed to the caller
    HANDLE outputRead = nullptr;
    HANDLE outputWrite = nullptr;  // the child's standard output
    HANDLE errorWrite = nullptr;   // its standard error
    HANDLE inputRead = nullptr;    // its standard input
    HANDLE inputWrite = nullptr;
    HANDLE readDone = nullptr;     // set when a read of the output completes
    HANDLE job = nullptr;
    PROCESS_INFORMATION child = {};
    OVERLAPPED read = {};
    bool readPending = false;
    bool stopped = false;
    char dropped[4096];  // where output past the capture limit goes

    RunHandles() = default;
    RunHandles(const RunHandles&) = delete;
    RunHandles& operator=(const RunHandles&) = delete;

    ~RunHandles()
    {
        if (readPending) {
            DWORD got = 0;
            CancelIo(outputRead);
            GetOverlappedResult(outputRead, &read, &got, TRUE);
        }
        CloseIfOpen(outputRead);
        CloseIfOpen(outputWrite);
        CloseIfOpen(errorWrite);
        CloseIfOpen(inputRead);
        CloseIfOpen(inputWrite);
        CloseIfOpen(readDone);
        CloseIfOpen(child.hProcess);
        CloseIfOpen(child.hThread);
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
    run.outputRead = CreateNamedPipeA(
        name, PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
        PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 0,
        kPipeBufferSize, 0, nullptr);
    if (run.outputRead == INVALID_HANDLE_VALUE) {
        run.outputRead = nullptr;
        return false;
    }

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
    run.readDone = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    run.read.hEvent = run.readDone;
    return run.readDone != nullptr;
}

// The input pipe is an anonymous one, written before the output is read.
// Our end must stay out of the child, which would otherwise hold a copy of
// it and never see the end of its input.
bool MakeInputPipe(RunHandles& run)
{
    SECURITY_ATTRIBUTES inheritable = Inheritable();
    if (!CreatePipe(&run.inputRead, &run.inputWrite, &inheritable, 0))
        return false;
    SetHandleInformation(run.inputWrite, HANDLE_FLAG_INHERIT, 0);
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

// Ends a child that must not run: with its job, everything in it.
void EndChild(RunHandles& run)
{
    if (run.job)
        TerminateJobObject(run.job, 1);
    else
        TerminateProcess(run.child.hProcess, 1);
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

// Writes the whole input, then closes it, before any output is read: a
// child that reads its input to the end before it prints would otherwise
// wait for us while we wait for its output.
bool WriteInput(RunHandles& run, const char* input)
{
    DWORD left = static_cast<DWORD>(lstrlenA(input));
    while (left > 0) {
        DWORD written = 0;
        if (!WriteFile(run.inputWrite, input, left, &written, nullptr))
            return false;
        input += written;
        left -= written;
    }
    CloseIfOpen(run.inputWrite);
    return true;
}

enum class Output { Pending, Ended, Failed };

// Windows reports a broken pipe when the writer closes normally: the end.
Output EndOrFailure()
{
    DWORD error = GetLastError();
    return error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED ? Output::Ended
                                                                            : Output::Failed;
}

Output StartRead(RunHandles& run, DWORD filled)
{
    bool full = filled == kCaptureLimit;
    char* into = full ? run.dropped : run.captured + filled;
    DWORD room = full ? sizeof run.dropped : static_cast<DWORD>(kCaptureLimit - filled);
    // A read done at once also sets the event, so both ways end in the wait.
    if (!ReadFile(run.outputRead, into, room, nullptr, &run.read) &&
        GetLastError() != ERROR_IO_PENDING)
        return EndOrFailure();
    run.readPending = true;
    return Output::Pending;
}

// Takes the bytes of the read that completed and asks for the next ones.
Output FinishRead(RunHandles& run, DWORD& filled)
{
    run.readPending = false;
    DWORD got = 0;
    if (!GetOverlappedResult(run.outputRead, &run.read, &got, FALSE))
        return EndOrFailure();
    if (filled < kCaptureLimit)
        filled += got;
    return StartRead(run, filled);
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

}  // namespace

ConsoleRun RunConsoleApp(char* commandLine, const char* input)
{
    RunHandles run;
    run.captured = static_cast<char*>(GlobalAlloc(GMEM_FIXED, kCaptureLimit + 1));
    if (!run.captured) {
        ShowRunnerNotice(RunnerFailure::OutOfMemory);
        return {};
    }
    if (!MakeOutputPipe(run) || !MakeInputPipe(run)) {
        ShowRunnerNotice(RunnerFailure::PipeNotMade);
        return {};
    }
    if (!StartChild(run, commandLine)) {
        ShowRunnerNotice(RunnerFailure::NotStarted);
        return {};
    }
    ChildStarted();
    bool inputWritten = WriteInput(run, input);

    currentRun = &run;
    DWORD filled = 0;
    DWORD shown = 0;
    DWORD batchStart = 0;
    bool childEnded = false;
    bool quitSeen = false;
    int quitCode = 0;
    Output output = StartRead(run, filled);
    while (!childEnded || (output == Output::Pending && !run.stopped)) {
        DWORD timeout = INFINITE;
        if (filled != shown) {
            DWORD waited = GetTickCount() - batchStart;
            if (waited >= kBatchMs) {
                ShowRunOutput(run.captured, filled);
                shown = filled;
            } else {
                timeout = kBatchMs - waited;
            }
        }

        HANDLE waits[2];
        DWORD count = 0;
        if (output == Output::Pending)
            waits[count++] = run.readDone;
        if (!childEnded)
            waits[count++] = run.child.hProcess;
        DWORD woke = MsgWaitForMultipleObjectsEx(count, waits, timeout, QS_ALLINPUT,
                                                 MWMO_INPUTAVAILABLE);
        if (woke == WAIT_OBJECT_0 + count) {
            HandleMessages(quitSeen, quitCode);
        } else if (woke < WAIT_OBJECT_0 + count && waits[woke - WAIT_OBJECT_0] == run.readDone) {
            bool wasShown = filled == shown;
            output = FinishRead(run, filled);
            if (wasShown && filled != shown)
                batchStart = GetTickCount();
            if (output == Output::Failed)
                ShowRunnerNotice(RunnerFailure::OutputNotRead);
        } else if (woke < WAIT_OBJECT_0 + count) {
            childEnded = true;
        }
    }
    currentRun = nullptr;
    if (quitSeen)
        PostQuitMessage(quitCode);

    ConsoleRun result;
    GetExitCodeProcess(run.child.hProcess, &result.exitCode);
    result.stopped = run.stopped;
    if (inputWritten && output != Output::Failed) {
        run.captured[filled] = '\0';
        result.output = run.captured;
        run.captured = nullptr;
    }
    return result;
}

bool StopConsoleApp()
{
    if (!currentRun || WaitForSingleObject(currentRun->child.hProcess, 0) == WAIT_OBJECT_0)
        return false;
    if (currentRun->job)
        TerminateJobObject(currentRun->job, 1);
    else
        TerminateProcess(currentRun->child.hProcess, 1);
    // Ending is asynchronous: what is looked at next must see the child gone.
    WaitForSingleObject(currentRun->child.hProcess, 2000);
    currentRun->stopped = true;
    return true;
}
