#pragma once

#include <cstddef>

// The most output a run keeps; what comes after it is lost.
constexpr std::size_t kCaptureLimit = 409600;

// How a run of the child ended.
struct ConsoleRun {
    char* output = nullptr;      // zero-terminated; the caller releases it with GlobalFree
                                 // (through ReleaseConverterOutput); nullptr after a failure
                                 // the runner has shown its notice for
    unsigned long exitCode = 0;  // the child's exit code once it has ended (GetExitCodeProcess)
};

// Runs `commandLine` as a hidden child with pipes on its standard input and
// output (its error output shares the output pipe), writes `input` to it,
// collects up to kCaptureLimit bytes of its output and waits for it to end;
// whatever the child started and left running is ended then. The output is
// nullptr after a failure, shown to the user except a failed write of a
// non-empty `input`. `commandLine` must be writable: CreateProcessA may
// change it.
ConsoleRun RunConsoleApp(char* commandLine, const char* input);
