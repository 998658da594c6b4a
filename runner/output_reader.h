#pragma once

// The thread of one run: it starts the child, feeds it its input, reads its
// output and watches for its end, so that nothing the window does (a
// question, a notice, a menu, a move or size: each a message loop of its
// own) ever holds the child up, and the window's thread never waits on a
// handle, nor for a start.
//
// - It starts the child first (`startChild`), which makes our ends of the
//   pipes and gives `child`; a child that did not start ends the reader at
//   once, having read and written nothing.
// - It writes the input while it reads, and closes it once written, so that
//   a child that prints before it reads never waits for us.
// - It reads until every copy of the child's end of the output is closed or
//   a read fails. The first kCaptureLimit bytes go straight into the capture
//   area, and the fill count follows; the rest is read and dropped. Only the
//   reader writes the capture area, and nothing reads past the fill count.
// - A failed read closes our end of the output at once, so that the child's
//   writes fail instead of waiting for a reader that has gone.
// - It ends once the output has ended and the child too, or when told to
//   stop: the stop is first in every wait, so it is heard before any further
//   read, however fast the output comes.
// - It tells the window of the output's end, the child's end and its own
//   end by setting a flag and posting `wakeMessage` to `window`; and of
//   output that comes after the window has taken all there was, once each
//   time the window asks for it (AwaitOutput), so that the window need not
//   look while a converter is silent.
// - EndOutputReader stops it, waits until it has ended and releases all it
//   holds; once it has returned the fill count and the capture area are the
//   caller's.

#include <windows.h>

#include <cstddef>

enum class OutputEnd {
    Closed,   // every writer has closed the pipe
    Failed,   // a read failed otherwise
    Stopped,  // the reader was told to stop first
};

struct OutputReader {
    // Given before the start: what the thread does first, with `run`:
    // starts the child, setting the three handles below; false if it did
    // not start.
    bool (*startChild)(void* run) = nullptr;
    void* run = nullptr;
    // Given by `startChild`, owned by the reader from then on.
    HANDLE outputRead = nullptr;  // our end of the output pipe, overlapped
    HANDLE inputWrite = nullptr;  // our end of the input pipe, overlapped
    // Given by `startChild`, the caller's, living until EndOutputReader.
    HANDLE child = nullptr;       // the child's process
    // Given before the start, the caller's, living until EndOutputReader.
    const char* input = "";
    char* captured = nullptr;     // kCaptureLimit bytes
    HWND window = nullptr;        // told of every end
    UINT wakeMessage = 0;

    // The reader's own.
    HANDLE thread = nullptr;
    HANDLE stop = nullptr;       // set by the window's thread: stop at once
    HANDLE readDone = nullptr;   // the read under way has completed
    HANDLE writeDone = nullptr;  // the write under way has completed
    OVERLAPPED read = {};
    OVERLAPPED write = {};
    char dropped[4096];  // where output past the capture limit goes

    // Written by the reader, read by the window's thread.
    volatile LONG filled = 0;       // bytes in the capture area
    volatile LONG outputEnded = 0;  // 1 once the output has ended or failed
    volatile LONG childEnded = 0;   // 1 once the child has ended
    volatile LONG ended = 0;        // 1 once the reader is done
    // Set by the window's thread, cleared by the reader as it tells of output.
    volatile LONG outputAwaited = 0;

    // The reader's results, to be read once `ended` is set.
    bool inputWritten = false;  // the whole input went in
    OutputEnd end = OutputEnd::Stopped;

    OutputReader() = default;
    OutputReader(const OutputReader&) = delete;
    OutputReader& operator=(const OutputReader&) = delete;
};

// Starts the reader; false if it cannot run, with nothing started, read or
// written.
bool StartOutputReader(OutputReader& reader);

// Tells the reader to stop; it ends within milliseconds and tells so.
void StopOutputReader(OutputReader& reader);

// The window has taken all the output there is: the next read wakes it.
void AwaitOutput(OutputReader& reader);

// What the reader has published, as the window's thread reads it.
std::size_t OutputFilled(OutputReader& reader);
bool IsSet(volatile LONG& flag);

// Stops the reader, if it runs, and waits until it has ended, then releases
// its thread, events and pipe ends. Safe to call twice.
void EndOutputReader(OutputReader& reader);
