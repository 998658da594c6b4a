#include "runner/output_reader.h"

#include "runner/close_handle.h"
#include "runner/console_runner.h"

namespace {

// Windows reports a broken pipe when the writer closes normally: the end.
OutputEnd EndOrFailure()
{
    DWORD error = GetLastError();
    return error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED ? OutputEnd::Closed
                                                                            : OutputEnd::Failed;
}

// The input still to go in, written overlapped beside the reads.
struct InputLeft {
    const char* next;
    DWORD count;
    bool writing = false;  // a write is under way
};

// Hands the rest of the input to the pipe, or closes the pipe once all of
// it went in, which the child sees as the end of its input.
void WriteMore(OutputReader& reader, InputLeft& left)
{
    if (left.count == 0) {
        reader.inputWritten = true;
        CloseIfOpen(reader.inputWrite);
        return;
    }
    left.writing = WriteFile(reader.inputWrite, left.next, left.count, nullptr, &reader.write) ||
                   GetLastError() == ERROR_IO_PENDING;
    if (!left.writing)
        CloseIfOpen(reader.inputWrite);
}

void FinishWrite(OutputReader& reader, InputLeft& left)
{
    left.writing = false;
    DWORD written = 0;
    if (!GetOverlappedResult(reader.inputWrite, &reader.write, &written, FALSE)) {
        CloseIfOpen(reader.inputWrite);
        return;
    }
    left.next += written;
    left.count -= written;
    WriteMore(reader, left);
}

// Each read goes straight into the capture area at the fill count and asks
// for all the room left; once the area is full, into a small area, dropped:
// the child never meets a broken pipe because of us. A read done at once
// also sets its event, so both ways end in the wait.
bool StartRead(OutputReader& reader, DWORD filled)
{
    bool full = filled == kCaptureLimit;
    char* into = full ? reader.dropped : reader.captured + filled;
    DWORD room = full ? sizeof reader.dropped : static_cast<DWORD>(kCaptureLimit - filled);
    return ReadFile(reader.outputRead, into, room, nullptr, &reader.read) ||
           GetLastError() == ERROR_IO_PENDING;
}

void Publish(OutputReader& reader, volatile LONG& flag)
{
    InterlockedExchange(&flag, 1);
    PostMessageW(reader.window, reader.wakeMessage, 0, 0);
}

void EndOutput(OutputReader& reader, OutputEnd end)
{
    reader.end = end;
    if (end == OutputEnd::Failed)
        CloseIfOpen(reader.outputRead);
    Publish(reader, reader.outputEnded);
}

// Takes what the read under way brought and starts the next; false once the
// output has ended.
bool ReadMore(OutputReader& reader, DWORD& filled)
{
    DWORD got = 0;
    if (GetOverlappedResult(reader.outputRead, &reader.read, &got, FALSE)) {
        if (filled < kCaptureLimit) {
            filled += got;
            InterlockedExchange(&reader.filled, static_cast<LONG>(filled));
            if (got > 0 && InterlockedExchange(&reader.outputAwaited, 0))
                PostMessageW(reader.window, reader.wakeMessage, 0, 0);
        }
        if (StartRead(reader, filled))
            return true;
    }
    EndOutput(reader, EndOrFailure());
    return false;
}

// Reads, writes and watches until the output and the child have ended, or
// the stop comes. The stop is first in the wait, which reports the first of
// the handles set: a read that completes each time it is looked at never
// hides it. A write completes once or a few times a run, and the child ends
// once, so both go before the read.
DWORD WINAPI ReadOutput(void* parameter)
{
    OutputReader& reader = *static_cast<OutputReader*>(parameter);
    if (!reader.startChild(reader.run)) {
        Publish(reader, reader.ended);
        return 0;
    }
    InputLeft left = {reader.input, static_cast<DWORD>(lstrlenA(reader.input))};
    WriteMore(reader, left);
    DWORD filled = 0;
    bool reading = StartRead(reader, filled);
    if (!reading)
        EndOutput(reader, EndOrFailure());
    bool watching = true;
    bool stopped = false;
    while ((reading || watching) && !stopped) {
        HANDLE waits[4];
        DWORD count = 0;
        waits[count++] = reader.stop;
        if (left.writing)
            waits[count++] = reader.writeDone;
        if (watching)
            waits[count++] = reader.child;
        if (reading)
            waits[count++] = reader.readDone;
        DWORD woke = WaitForMultipleObjects(count, waits, FALSE, INFINITE) - WAIT_OBJECT_0;
        HANDLE signalled = woke < count ? waits[woke] : reader.stop;
        if (signalled == reader.stop) {
            stopped = true;
        } else if (signalled == reader.writeDone) {
            FinishWrite(reader, left);
        } else if (signalled == reader.child) {
            watching = false;
            Publish(reader, reader.childEnded);
        } else {
            reading = ReadMore(reader, filled);
        }
    }
    if (reading) {
        DWORD got = 0;
        CancelIo(reader.outputRead);
        GetOverlappedResult(reader.outputRead, &reader.read, &got, TRUE);
    }
    if (left.writing) {
        DWORD written = 0;
        CancelIo(reader.inputWrite);
        GetOverlappedResult(reader.inputWrite, &reader.write, &written, TRUE);
    }
    CloseIfOpen(reader.inputWrite);
    Publish(reader, reader.ended);
    return 0;
}

}  // namespace

bool StartOutputReader(OutputReader& reader)
{
    reader.stop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    reader.readDone = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    reader.writeDone = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!reader.stop || !reader.readDone || !reader.writeDone)
        return false;
    reader.read.hEvent = reader.readDone;
    reader.write.hEvent = reader.writeDone;
    // The reads need little stack, but the child's start runs on it too:
    // CreateProcess, with whatever the system does inside it.
    reader.thread = CreateThread(nullptr, 262144, ReadOutput, &reader,
                                 STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    return reader.thread != nullptr;
}

void StopOutputReader(OutputReader& reader)
{
    if (reader.stop)
        SetEvent(reader.stop);
}

void AwaitOutput(OutputReader& reader)
{
    InterlockedExchange(&reader.outputAwaited, 1);
}

std::size_t OutputFilled(OutputReader& reader)
{
    return static_cast<std::size_t>(InterlockedCompareExchange(&reader.filled, 0, 0));
}

bool IsSet(volatile LONG& flag)
{
    return InterlockedCompareExchange(&flag, 0, 0) != 0;
}

void EndOutputReader(OutputReader& reader)
{
    if (reader.thread) {
        SetEvent(reader.stop);
        WaitForSingleObject(reader.thread, INFINITE);
        CloseIfOpen(reader.thread);
    }
    CloseIfOpen(reader.stop);
    CloseIfOpen(reader.readDone);
    CloseIfOpen(reader.writeDone);
    CloseIfOpen(reader.outputRead);
    CloseIfOpen(reader.inputWrite);
}
