// Runs of children, all driven from the one thread that started them, the
// window's (the contract is in runner/console_runner.h):
//
// - Each run's output pipe is a named pipe made for it: our end is read
//   overlapped; the child's end is its standard output, and a duplicate of
//   it its standard error. Its input pipe is one too, written overlapped.
// - The runs in progress are a list in start order. The runner's window,
//   message-only, made with the first run and gone with the last, hears
//   from each run's reader of the output's end, the child's and its own;
//   that only wakes the loop, which looks at every run.
// - The same window's one timer shows what is new of each run's output. It
//   ticks at the batch interval while output comes at the pace of a
//   converter, and at the system's shortest interval while a slice or more
//   waits, or a run's output has ended and its last part has not been shown.
//   A timer's message comes only once no input and no painting waits, so the
//   window answers and repaints between two slices.
// - Everything of a run belongs to its ConsoleApp, whose destructor ends
//   the reader first and then releases what is still held.
#include "runner/console_runner.h"

#include <windows.h>

#include <cstring>
#include <new>

#include "runner/close_handle.h"
#include "runner/output_reader.h"
#include "runner/run_window.h"

namespace {

// The pipe buffers some output while the window is away, so a child that
// writes steadily is not held up meanwhile.
constexpr DWORD kPipeBufferSize = 65536;

// What a stop ends the run's processes with; it spells "STOP". Whether the
// run was cut short is never read from it: a converter may end with any code.
constexpr UINT kStopExitCode = 0x53544F50;

// How long a run we ended may take until no process of it lives: ended, a
// process goes in milliseconds; one that the system cannot end (stuck in the
// I/O of a share that does not answer) must not hold the window, or a Quit,
// for good. Meanwhile whether they are gone is looked at this often.
constexpr DWORD kEndLimitMs = 5000;
constexpr DWORD kGoneLookMs = 10;

// A moment: what a run gives the end of the output once its processes are
// gone, and a child whose output failed to end by itself before it is ended.
constexpr DWORD kMomentMs = 250;

// Output that arrives within this time is shown in one piece, so the cost
// of showing it goes with the time the converter runs, not with its writes.
constexpr UINT kBatchMs = 80;

// The most output shown at once: the edit control's line building takes
// time with the number of lines, and the window answers between pieces.
// Each piece costs the pane a fixed 20-40 ms besides under Wine, so they are
// no smaller than they must be: 6,144 short lines take about 140 ms, a
// full capture of 80-byte lines goes in one.
constexpr std::size_t kSliceBytes = kCaptureLimit;
constexpr std::size_t kSliceLines = 6144;

constexpr UINT kWakeMessage = WM_APP;
constexpr UINT_PTR kShowTimer = 1;
constexpr wchar_t kWindowClass[] = L"VarkeltoGuiRuns";

}  // namespace

struct ConsoleApp {
    void* context = nullptr;
    char* captured = nullptr;  // the capture area, until handed to the caller
    OutputReader reader;       // holds our ends of both pipes
    HANDLE outputWrite = nullptr;  // the child's standard output
    HANDLE errorWrite = nullptr;   // its standard error
    HANDLE inputRead = nullptr;    // its standard input
    HANDLE job = nullptr;
    PROCESS_INFORMATION child = {};
    std::size_t shown = 0;        // bytes ShowRunOutput has taken
    bool failureSeen = false;     // the output failed, at `failedAt`
    DWORD failedAt = 0;
    bool endedByUs = false;       // we ended the job, at `endedAt`
    DWORD endedAt = 0;
    bool stopped = false;         // ... by a stop, while a process of it ran
    bool gone = false;            // ... and no process of it lives since `goneAt`
    DWORD goneAt = 0;
    bool notEnded = false;        // ... or kEndLimitMs passed first
    ConsoleApp* next = nullptr;   // the next run in progress

    ConsoleApp() = default;
    ConsoleApp(const ConsoleApp&) = delete;
    ConsoleApp& operator=(const ConsoleApp&) = delete;

    ~ConsoleApp()
    {
        // First: the reader writes into the capture area.
        EndOutputReader(reader);
        CloseIfOpen(outputWrite);
        CloseIfOpen(errorWrite);
        CloseIfOpen(inputRead);
        CloseIfOpen(child.hProcess);
        CloseIfOpen(child.hThread);
        // Last: ends whatever the child started and left running.
        CloseIfOpen(job);
        if (captured)
            GlobalFree(captured);
    }
};

namespace {

// The runs in progress, in start order, and the window that drives them;
// all on the one thread.
ConsoleApp* firstRun = nullptr;
HWND runsWindow = nullptr;
UINT showInterval = 0;  // the timer's interval now

// Where the slice of `app`'s new output that begins at what has been shown
// ends: after kSliceBytes, or after its kSliceLines-th line, or at the
// fill count, whichever comes first.
std::size_t SliceEnd(const ConsoleApp& app, std::size_t filled)
{
    std::size_t end = filled - app.shown > kSliceBytes ? app.shown + kSliceBytes : filled;
    const char* from = app.captured + app.shown;
    const char* last = app.captured + end;
    for (std::size_t lines = 0; lines < kSliceLines; ++lines) {
        const void* lineEnd = std::memchr(from, '\n', static_cast<std::size_t>(last - from));
        if (!lineEnd)
            return end;
        from = static_cast<const char*>(lineEnd) + 1;
    }
    return static_cast<std::size_t>(from - app.captured);
}

// Whether the run's output has ended but the window has not been shown its
// last byte yet.
bool EndNotShown(ConsoleApp& app)
{
    OutputReader& reader = app.reader;
    return (IsSet(reader.outputEnded) || IsSet(reader.ended)) && app.shown < OutputFilled(reader);
}

// At the batch interval while output trickles in; as often as it can while
// more than a slice waits or only the end is left to show.
void SetShowInterval()
{
    UINT interval = kBatchMs;
    for (ConsoleApp* app = firstRun; app; app = app->next)
        if (SliceEnd(*app, OutputFilled(app->reader)) < OutputFilled(app->reader) ||
            EndNotShown(*app))
            interval = USER_TIMER_MINIMUM;
    if (interval != showInterval && SetTimer(runsWindow, kShowTimer, interval, nullptr))
        showInterval = interval;
}

// A slice at most of each run's new output.
void ShowWhatIsNew()
{
    for (ConsoleApp* app = firstRun; app; app = app->next) {
        std::size_t filled = OutputFilled(app->reader);
        if (filled == app->shown)
            continue;
        std::size_t offered = SliceEnd(*app, filled);
        std::size_t taken = ShowRunOutput(app->context, app->captured, offered);
        app->shown = taken < offered ? taken : offered;
    }
}

// The wake only returns the thread to the loop, which looks at every run.
LRESULT CALLBACK RunsWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER && wParam == kShowTimer) {
        ShowWhatIsNew();
        SetShowInterval();
        return 0;
    }
    if (message == kWakeMessage) {
        SetShowInterval();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// A message-only window: never shown, yet every message loop of the thread
// hands it what is posted to it, unlike a thread's own messages, which
// nested loops drop; and its timer ticks under them too.
bool MakeRunsWindow()
{
    if (runsWindow)
        return true;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    static bool registered = false;
    if (!registered) {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = RunsWindowProc;
        windowClass.hInstance = instance;
        windowClass.lpszClassName = kWindowClass;
        registered = RegisterClassW(&windowClass) != 0;
    }
    runsWindow = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 instance, nullptr);
    if (!runsWindow)
        return false;
    showInterval = 0;
    SetShowInterval();
    return showInterval != 0;
}

// Messages still waiting for it go with it.
void DestroyRunsWindow()
{
    if (runsWindow)
        DestroyWindow(runsWindow);
    runsWindow = nullptr;
}

void AddRun(ConsoleApp* app)
{
    ConsoleApp** last = &firstRun;
    while (*last)
        last = &(*last)->next;
    *last = app;
}

void RemoveRun(ConsoleApp* app)
{
    for (ConsoleApp** link = &firstRun; *link; link = &(*link)->next)
        if (*link == app) {
            *link = app->next;
            return;
        }
}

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
    static unsigned long pipeCount = 0;
    char name[80];
    wsprintfA(name, "\\\\.\\pipe\\varkeltogui-%lu-%lu", GetCurrentProcessId(), ++pipeCount);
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

// A handle of its own for the standard error: a child that closes its
// standard output can still write its errors.
bool MakePipes(ConsoleApp& app)
{
    return MakePipe(PIPE_ACCESS_INBOUND, app.reader.outputRead, app.outputWrite) &&
           DuplicateHandle(GetCurrentProcess(), app.outputWrite, GetCurrentProcess(),
                           &app.errorWrite, 0, TRUE, DUPLICATE_SAME_ACCESS) &&
           MakePipe(PIPE_ACCESS_OUTBOUND, app.reader.inputWrite, app.inputRead);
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
void EndChild(ConsoleApp& app)
{
    if (app.job)
        TerminateJobObject(app.job, kStopExitCode);
    else
        TerminateProcess(app.child.hProcess, kStopExitCode);
}

// Started suspended and let go once in the job, so it can start nothing
// outside it. Without a job (none to be had, or the front-end's own job
// takes no other) the child runs as it would have anyway. No console window
// is made for it at all, hidden or not. A child that cannot be let go is
// ended: it never ran.
bool StartChild(ConsoleApp& app, char* commandLine)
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
    if (ResumeThread(app.child.hThread) == static_cast<DWORD>(-1)) {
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

bool JobIsEmpty(HANDLE job)
{
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting = {};
    return QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &accounting,
                                     sizeof accounting, nullptr) &&
           accounting.ActiveProcesses == 0;
}

// Whether any process of the run still lives: of its job, or without one
// the child.
bool StillRuns(ConsoleApp& app)
{
    if (app.job)
        return !JobIsEmpty(app.job);
    return WaitForSingleObject(app.child.hProcess, 0) == WAIT_TIMEOUT;
}

void EndByUs(ConsoleApp& app)
{
    app.endedByUs = true;
    app.endedAt = GetTickCount();
    EndChild(app);
}

void WakeIn(DWORD& wakeIn, DWORD ms)
{
    if (ms < wakeIn)
        wakeIn = ms;
}

// Whether `app` has ended, and what it must do meanwhile. Its reader ends
// once the output and the child have. A child whose output failed is given
// a moment to end by itself, then ended. A run we ended waits until no
// process of it lives, so that none writes to the destination any more,
// and then a moment for the end of the output: its writers are gone. And
// the window must have been shown the output's last byte. Lowers `wakeIn`
// to when to look again.
bool HasEnded(ConsoleApp& app, DWORD& wakeIn)
{
    OutputReader& reader = app.reader;
    DWORD now = GetTickCount();
    if (!app.endedByUs && IsSet(reader.outputEnded) && reader.end == OutputEnd::Failed &&
        !IsSet(reader.childEnded)) {
        if (!app.failureSeen) {
            app.failureSeen = true;
            app.failedAt = now;
        }
        if (now - app.failedAt >= kMomentMs)
            EndByUs(app);
        else
            WakeIn(wakeIn, kMomentMs - (now - app.failedAt));
    }
    if (app.endedByUs && !app.gone) {
        if (!StillRuns(app)) {
            app.gone = true;
            app.goneAt = now;
        } else if (now - app.endedAt >= kEndLimitMs) {
            app.notEnded = true;
            app.gone = true;
            app.goneAt = now - kMomentMs;
        } else {
            WakeIn(wakeIn, kGoneLookMs);
            return false;
        }
    }
    if (!IsSet(reader.ended)) {
        if (app.gone && now - app.goneAt >= kMomentMs)
            StopOutputReader(reader);
        else if (app.gone)
            WakeIn(wakeIn, kMomentMs - (now - app.goneAt));
        return false;
    }
    return reader.end == OutputEnd::Failed || app.shown == OutputFilled(reader);
}

// Hands every message waiting to the window. WM_QUIT belongs to a message
// loop outside the runs: it is kept and posted again after.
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

ConsoleApp* StartConsoleApp(char* commandLine, const char* input, void* context,
                            RunnerFailure& failure)
{
    failure = RunnerFailure::OutOfMemory;
    if (!MakeRunsWindow())
        return nullptr;
    auto* app = new (std::nothrow) ConsoleApp;
    if (!app)
        return nullptr;
    app->context = context;
    app->captured = static_cast<char*>(GlobalAlloc(GMEM_FIXED, kCaptureLimit + 1));
    app->reader.captured = app->captured;
    app->reader.input = input;
    app->reader.window = runsWindow;
    app->reader.wakeMessage = kWakeMessage;
    bool started = false;
    if (app->captured) {
        failure = RunnerFailure::PipeNotMade;
        if (MakePipes(*app)) {
            failure = RunnerFailure::NotStarted;
            if (StartChild(*app, commandLine)) {
                failure = RunnerFailure::OutOfMemory;
                app->reader.child = app->child.hProcess;
                started = StartOutputReader(app->reader);
                if (!started)
                    EndChild(*app);
            }
        }
    }
    if (!started) {
        delete app;
        if (!firstRun)
            DestroyRunsWindow();
        return nullptr;
    }
    AddRun(app);
    return app;
}

ConsoleApp* DriveConsoleApps()
{
    bool quitSeen = false;
    int quitCode = 0;
    ConsoleApp* ended = nullptr;
    while (firstRun && !ended) {
        DWORD wakeIn = INFINITE;
        for (ConsoleApp* app = firstRun; app && !ended; app = app->next)
            if (HasEnded(*app, wakeIn))
                ended = app;
        if (ended)
            break;
        MsgWaitForMultipleObjectsEx(0, nullptr, wakeIn, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        HandleMessages(quitSeen, quitCode);
    }
    if (quitSeen)
        PostQuitMessage(quitCode);
    return ended;
}

void HandleWaitingMessages()
{
    bool quitSeen = false;
    int quitCode = 0;
    HandleMessages(quitSeen, quitCode);
    if (quitSeen)
        PostQuitMessage(quitCode);
}

void ShowConsoleAppAgain(ConsoleApp* app)
{
    app->shown = 0;
    SetShowInterval();
}

void* ConsoleAppContext(const ConsoleApp* app)
{
    return app->context;
}

ConsoleRun FinishConsoleApp(ConsoleApp* app)
{
    RemoveRun(app);
    EndOutputReader(app->reader);

    ConsoleRun result;
    GetExitCodeProcess(app->child.hProcess, &result.exitCode);
    result.stopped = app->stopped;
    result.notEnded = app->notEnded;
    result.outputNotRead = app->reader.end == OutputEnd::Failed;
    if (app->reader.inputWritten && !result.outputNotRead) {
        app->captured[app->reader.filled] = '\0';
        result.output = app->captured;
        app->captured = nullptr;
    }
    delete app;
    if (!firstRun)
        DestroyRunsWindow();
    return result;
}

// What the job holds at the moment it is ended says whether the stop cut
// the run short: the converter, or anything it started, still ran.
bool StopConsoleRun(ConsoleApp* app)
{
    if (app->endedByUs)
        return app->stopped;
    app->stopped = StillRuns(*app);
    EndByUs(*app);
    return app->stopped;
}

bool StopConsoleApp()
{
    bool anyStopped = false;
    for (ConsoleApp* app = firstRun; app; app = app->next)
        anyStopped = StopConsoleRun(app) || anyStopped;
    return anyStopped;
}

void AwaitStoppedConsoleApps()
{
    DWORD start = GetTickCount();
    for (ConsoleApp* app = firstRun; app; app = app->next)
        while (app->endedByUs && StillRuns(*app) && GetTickCount() - start < kEndLimitMs)
            Sleep(kGoneLookMs);
}

ConsoleRun RunConsoleApp(char* commandLine, const char* input)
{
    RunnerFailure failure = RunnerFailure::OutOfMemory;
    ConsoleApp* app = StartConsoleApp(commandLine, input, nullptr, failure);
    if (!app) {
        ShowRunnerNotice(failure);
        return {};
    }
    ChildStarted();
    while (DriveConsoleApps() != app) {
    }
    ConsoleRun run = FinishConsoleApp(app);
    if (run.outputNotRead)
        ShowRunnerNotice(RunnerFailure::OutputNotRead);
    return run;
}
