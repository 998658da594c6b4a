// Starting a child for a run: its pipes, its job, and the start itself.
#include "runner/child_start.h"

#include "runner/close_handle.h"
#include "runner/run_processes.h"

namespace {

// The pipe buffers some output while the window is away, so a child that
// writes steadily is not held up meanwhile.
constexpr DWORD kPipeBufferSize = 65536;

// The child's ends of its pipes must be inheritable to reach it.
SECURITY_ATTRIBUTES Inheritable()
{
    SECURITY_ATTRIBUTES attributes = {};
    attributes.nLength = sizeof attributes;
    attributes.bInheritHandle = TRUE;
    return attributes;
}

// A pipe for one direction: a fresh name, one instance, local only. Our
// end, overlapped, is kept out of the child; the child's is inheritable.
// A child that held a copy of our end of its input would never see its end.
bool MakePipe(DWORD ourAccess, HANDLE& ours, HANDLE& childs)
{
    // Runs start on threads of their own, several at once.
    static volatile LONG pipeCount = 0;
    char name[80];
    wsprintfA(name, "\\\\.\\pipe\\varkeltogui-%lu-%lu", GetCurrentProcessId(),
              static_cast<unsigned long>(InterlockedIncrement(&pipeCount)));
    bool inbound = ourAccess == PIPE_ACCESS_INBOUND;
    HANDLE made = CreateNamedPipeA(
        name, ourAccess | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
        PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1,
        inbound ? 0 : kPipeBufferSize, inbound ? kPipeBufferSize : 0, 0, nullptr);
    if (made == INVALID_HANDLE_VALUE)
        return false;
    ours = made;

    SECURITY_ATTRIBUTES inheritable = Inheritable();
    childs = CreateFileA(name, inbound ? GENERIC_WRITE : GENERIC_READ, 0, &inheritable,
                         OPEN_EXISTING, 0, nullptr);
    if (childs == INVALID_HANDLE_VALUE) {
        childs = nullptr;
        return false;
    }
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

// A handle of its own for the standard error: a child that closes its
// standard output can still write its errors.
bool MakePipes(ChildRun& app)
{
    return MakePipe(PIPE_ACCESS_INBOUND, app.reader.outputRead, app.outputWrite) &&
           DuplicateHandle(GetCurrentProcess(), app.outputWrite, GetCurrentProcess(),
                           &app.errorWrite, 0, TRUE, DUPLICATE_SAME_ACCESS) &&
           MakePipe(PIPE_ACCESS_OUTBOUND, app.reader.inputWrite, app.inputRead);
}

bool StopAsked(ChildRun& app)
{
    return InterlockedCompareExchange(&app.startState, kStarting, kStarting) == kStopAsked;
}

// Started suspended and let go once in the job, so it can start nothing
// outside it; not let go at all if a stop came meanwhile. Without a job
// (none to be had, or the front-end's own job takes no other) the child runs
// as it would have anyway. No console window is made for it at all, hidden
// or not. A child that cannot be let go is ended: it never ran.
bool StartChild(ChildRun& app, char* commandLine)
{
    STARTUPINFOEXA startup = {};
    startup.StartupInfo.cb = sizeof startup.StartupInfo;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.StartupInfo.wShowWindow = SW_HIDE;
    startup.StartupInfo.hStdInput = app.inputRead;
    startup.StartupInfo.hStdOutput = app.outputWrite;
    startup.StartupInfo.hStdError = app.errorWrite;
    DWORD flags = CREATE_SUSPENDED | CREATE_NO_WINDOW;
    InheritedHandles inherited(startup.StartupInfo);
    if (inherited.list) {
        startup.StartupInfo.cb = sizeof startup;
        startup.lpAttributeList = inherited.list;
        flags |= EXTENDED_STARTUPINFO_PRESENT;
    }

    app.job = MakeKillOnCloseJob();
    if (!CreateProcessA(nullptr, commandLine, nullptr, nullptr, TRUE, flags, nullptr, nullptr,
                        &startup.StartupInfo, &app.child))
        return false;
    if (app.job && !AssignProcessToJobObject(app.job, app.child.hProcess))
        CloseIfOpen(app.job);
    if (!StopAsked(app) && ResumeThread(app.child.hThread) == static_cast<DWORD>(-1)) {
        EndChild(app);
        return false;
    }

    // From here the output pipe ends only when the child, and whatever it
    // gave its output to, has closed it.
    CloseIfOpen(app.inputRead);
    CloseIfOpen(app.outputWrite);
    CloseIfOpen(app.errorWrite);
    return true;
}

}  // namespace

// The child is ended before the start settles, so that from then on only
// the window's thread ends or looks at the run's processes.
bool StartRunChild(void* run)
{
    ChildRun& app = *static_cast<ChildRun*>(run);
    app.startFailure = RunnerFailure::PipeNotMade;
    if (MakePipes(app)) {
        app.startFailure = RunnerFailure::NotStarted;
        app.childStarted = StartChild(app, app.commandLine);
    }
    app.reader.child = app.child.hProcess;
    if (InterlockedCompareExchange(&app.startState, kSettled, kStarting) != kStarting) {
        if (app.childStarted)
            EndChild(app);
        InterlockedExchange(&app.startState, kSettled);
    }
    return app.childStarted;
}
