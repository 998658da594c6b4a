#include "runner/output_reader.h"

#include "runner/close_handle.h"
#include "runner/console_runner.h"
#include "runner/run_window.h"

namespace {

// Output that arrives within this time is shown in one piece, so the cost
// of showing it goes with the time the converter runs, not with its writes.
constexpr DWORD kBatchMs = 80;

// The most output shown at once: the edit control's line building takes
// time with the size of the text, and the window answers between pieces.
constexpr std::size_t kSliceBytes = 32768;

constexpr UINT kNewOutputMessage = WM_APP;
constexpr UINT_PTR kShowTimer = 1;
constexpr wchar_t kWindowClass[] = L"VarkeltoGuiRunOutput";

// One message at a time: the window takes the fill count when it handles
// it, so what arrives while one waits goes with it.
void Announce(OutputReader& reader)
{
    if (InterlockedExchange(&reader.announcing, 1) == 0 &&
        !PostMessageW(reader.window, kNewOutputMessage, 0, 0))
        InterlockedExchange(&reader.announcing, 0);
}

// Cleared before the fill count is read: a count the reader sets after it
// comes with a message of its own. A large piece goes in slices.
void ShowAnnouncedOutput(OutputReader& reader)
{
    InterlockedExchange(&reader.announcing, 0);
    std::size_t filled = static_cast<std::size_t>(InterlockedCompareExchange(&reader.filled, 0, 0));
    if (filled == reader.shown)
        return;
    std::size_t upTo = filled - reader.shown > kSliceBytes ? reader.shown + kSliceBytes : filled;
    ShowRunOutput(reader.captured, upTo);
    reader.shown = upTo;
    if (upTo < filled)
        SetTimer(reader.window, kShowTimer, USER_TIMER_MINIMUM, nullptr);
}

// The news only sets a timer: a timer's message comes once no input and no
// painting waits, so however long the pane takes, the window answers the
// user and repaints between two pieces.
LRESULT CALLBACK OutputWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kNewOutputMessage) {
        SetTimer(window, kShowTimer, USER_TIMER_MINIMUM, nullptr);
        return 0;
    }
    if (message != WM_TIMER || wParam != kShowTimer)
        return DefWindowProcW(window, message, wParam, lParam);
    KillTimer(window, kShowTimer);
    auto* reader = reinterpret_cast<OutputReader*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (reader)
        ShowAnnouncedOutput(*reader);
    return 0;
}

// Writes the whole input, then closes it, before any output is read: a
// converter that reads its input to the end before it prints would
// otherwise wait for us while we wait for its output.
bool WriteInput(OutputReader& reader)
{
    const char* input = reader.input;
    DWORD left = static_cast<DWORD>(lstrlenA(input));
    bool written = true;
    while (left > 0 && written) {
        DWORD count = 0;
        written = WriteFile(reader.inputWrite, input, left, &count, nullptr) != FALSE;
        input += count;
        left -= count;
    }
    CloseIfOpen(reader.inputWrite);
    return written;
}

// Windows reports a broken pipe when the writer closes normally: the end.
OutputEnd EndOrFailure()
{
    DWORD error = GetLastError();
    return error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED ? OutputEnd::Ended
                                                                            : OutputEnd::Failed;
}

// Waits for the read under way, announcing the open batch when its time is
// up meanwhile. False once told to stop: the read is cancelled and over.
bool WaitForRead(OutputReader& reader, bool& batchOpen, DWORD batchStart)
{
    HANDLE waits[2] = {reader.readDone, reader.stop};
    for (;;) {
        DWORD timeout = INFINITE;
        if (batchOpen) {
            DWORD waited = GetTickCount() - batchStart;
            timeout = waited >= kBatchMs ? 0 : kBatchMs - waited;
        }
        DWORD woke = WaitForMultipleObjects(2, waits, FALSE, timeout);
        if (woke == WAIT_OBJECT_0)
            return true;
        if (woke != WAIT_TIMEOUT)
            break;
        Announce(reader);
        batchOpen = false;
    }
    DWORD got = 0;
    CancelIo(reader.outputRead);
    GetOverlappedResult(reader.outputRead, &reader.read, &got, TRUE);
    return false;
}

// Each read goes straight into the capture area at the fill count and asks
// for all the room left; once the area is full, into a small area, dropped:
// the converter never meets a broken pipe because of us.
OutputEnd ReadToTheEnd(OutputReader& reader)
{
    DWORD filled = 0;
    bool batchOpen = false;
    DWORD batchStart = 0;
    for (;;) {
        bool full = filled == kCaptureLimit;
        char* into = full ? reader.dropped : reader.captured + filled;
        DWORD room = full ? sizeof reader.dropped : static_cast<DWORD>(kCaptureLimit - filled);
        // A read done at once also sets the event, so both ways end in the wait.
        if (!ReadFile(reader.outputRead, into, room, nullptr, &reader.read) &&
            GetLastError() != ERROR_IO_PENDING)
            return EndOrFailure();
        if (!WaitForRead(reader, batchOpen, batchStart))
            return OutputEnd::Ended;
        DWORD got = 0;
        if (!GetOverlappedResult(reader.outputRead, &reader.read, &got, FALSE))
            return EndOrFailure();
        if (!full && got > 0) {
            filled += got;
            InterlockedExchange(&reader.filled, static_cast<LONG>(filled));
            if (!batchOpen)
                batchStart = GetTickCount();
            batchOpen = true;
        }
        if (batchOpen && GetTickCount() - batchStart >= kBatchMs) {
            Announce(reader);
            batchOpen = false;
        }
    }
}

DWORD WINAPI ReadOutput(void* parameter)
{
    OutputReader& reader = *static_cast<OutputReader*>(parameter);
    reader.inputWritten = WriteInput(reader);
    reader.end = ReadToTheEnd(reader);
    SetEvent(reader.ended);
    return 0;
}

}  // namespace

bool MakeOutputWindow(OutputReader& reader)
{
    HINSTANCE instance = GetModuleHandleW(nullptr);
    static bool registered = false;
    if (!registered) {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = OutputWindowProc;
        windowClass.hInstance = instance;
        windowClass.lpszClassName = kWindowClass;
        registered = RegisterClassW(&windowClass) != 0;
    }
    // A message-only window: never shown, yet every message loop of the
    // thread hands it what is posted to it, unlike a thread's own messages,
    // which nested loops drop.
    reader.window = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    instance, nullptr);
    if (!reader.window)
        return false;
    SetWindowLongPtrW(reader.window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&reader));
    return true;
}

bool StartOutputReader(OutputReader& reader)
{
    reader.readDone = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    reader.stop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    reader.ended = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!reader.readDone || !reader.stop || !reader.ended)
        return false;
    reader.read.hEvent = reader.readDone;
    // It needs little stack: ask for little.
    reader.thread = CreateThread(nullptr, 65536, ReadOutput, &reader,
                                 STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    return reader.thread != nullptr;
}

void EndOutputReader(OutputReader& reader)
{
    if (reader.thread) {
        SetEvent(reader.stop);
        WaitForSingleObject(reader.thread, INFINITE);
        CloseIfOpen(reader.thread);
    }
    // Messages still waiting for it go with it.
    if (reader.window) {
        DestroyWindow(reader.window);
        reader.window = nullptr;
    }
    CloseIfOpen(reader.readDone);
    CloseIfOpen(reader.stop);
    CloseIfOpen(reader.ended);
    CloseIfOpen(reader.outputRead);
    CloseIfOpen(reader.inputWrite);
}
