#pragma once

// The thread that feeds one run's converter its input and reads its output,
// so that nothing the window does (a question, a notice, a menu, a move or
// size: each a message loop of its own) ever holds the converter up.
//
// - The reader writes the input, closes it, and reads until every copy of
//   the converter's end of the output is closed. The first kCaptureLimit
//   bytes go straight into the capture area; the rest is read and dropped.
//   Only the reader writes the capture area; the window reads no further
//   than the fill count it was told of.
// - It tells the window of new output with one message posted to a window
//   of its own, one at a time and once a batch interval at most, so the
//   pane's cost goes with the run's time, not with the converter's writes.
//   Any message loop of the window's thread delivers it. The window then
//   shows the output, a large piece in slices, each on a timer's message,
//   which comes only once no input and no painting waits.
// - It tells of the end of the output by setting `ended`, which the
//   window's thread waits on.
// - EndOutputReader stops it, waits until it has ended and releases all it
//   holds; it is called on every path, and once it has returned the fill
//   count and the capture area are the caller's.

#include <windows.h>

#include <cstddef>

enum class OutputEnd {
    Ended,   // the pipe broke, as it does once every writer has closed it,
             // or the reader was stopped
    Failed,  // a read failed otherwise
};

struct OutputReader {
    // Given before the start, owned by the reader from then on.
    HANDLE outputRead = nullptr;  // our end of the output pipe, overlapped
    HANDLE inputWrite = nullptr;  // our end of the input pipe
    const char* input = "";       // lives until EndOutputReader
    char* captured = nullptr;     // kCaptureLimit bytes; not the reader's to free

    // The reader's own.
    HANDLE thread = nullptr;
    HANDLE readDone = nullptr;  // its overlapped read has completed
    HANDLE stop = nullptr;      // set by the window's thread: stop reading
    HANDLE ended = nullptr;     // set by the reader once the output has ended
    HWND window = nullptr;      // where it posts the news of more output
    OVERLAPPED read = {};
    char dropped[4096];  // where output past the capture limit goes

    // Shared, each written by one side only.
    volatile LONG filled = 0;      // by the reader: bytes in the capture area
    volatile LONG announcing = 0;  // 1 while a message of new output waits
    std::size_t shown = 0;         // by the window: bytes handed to ShowRunOutput

    // The reader's results, to be read once `ended` is set.
    bool inputWritten = false;  // the whole input went in
    OutputEnd end = OutputEnd::Ended;

    OutputReader() = default;
    OutputReader(const OutputReader&) = delete;
    OutputReader& operator=(const OutputReader&) = delete;
};

// Makes the reader's window, on the window's thread; false if it cannot.
bool MakeOutputWindow(OutputReader& reader);

// Starts the reader; false if it cannot run, with nothing read or written.
bool StartOutputReader(OutputReader& reader);

// Stops the reader, if it runs, and waits until it has ended, then releases
// its thread, events, window and pipe ends. A reader still writing the
// input ends once the converter has read it or ended. Safe to call twice.
void EndOutputReader(OutputReader& reader);
