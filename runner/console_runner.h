#pragma once

#include <cstddef>

// The most output a run keeps; what comes after it is lost.
constexpr std::size_t kCaptureLimit = 409600;

// Runs `commandLine` as a hidden child with pipes on its standard input and
// output (its error output shares the output pipe), writes `input` to it,
// collects up to kCaptureLimit bytes of its output and waits for it to end;
// whatever the child started and left running is ended then. Returns the
// zero-terminated output, which the caller releases with GlobalFree, or
// nullptr after a failure, shown to the user except a failed write of a
// non-empty `input`. `commandLine` must be writable: CreateProcessA may
// change it.
char* RunConsoleApp(char* commandLine, const char* input);
