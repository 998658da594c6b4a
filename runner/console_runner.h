#pragma once

#include <cstddef>

// The most output a run keeps; what comes after it is read and dropped.
constexpr std::size_t kCaptureLimit = 409600;

// How a run of the child ended.
struct ConsoleRun {
    char* output = nullptr;      // zero-terminated; the caller releases it with GlobalFree
                                 // (through ReleaseConverterOutput); nullptr after a failure
                                 // the runner has shown its notice for
    unsigned long exitCode = 0;  // the child's exit code once it has ended (GetExitCodeProcess)
    bool stopped = false;        // the user stopped the run
};

// Runs `commandLine` as a hidden child with pipes on its standard input and
// output (its error output shares the output pipe), writes `input` to it and
// collects up to kCaptureLimit bytes of its output until the output has ended
// and the child too; whatever the child started and left running is ended
// then. Meanwhile the calling thread's messages are handled and the output so
// far is shown (runner/run_window.h). `output` is nullptr after a failure,
// shown to the user except a failed write of a non-empty `input`.
// `commandLine` must be writable: CreateProcessA may change it.
ConsoleRun RunConsoleApp(char* commandLine, const char* input);

// Ends the running child and everything it started, at once, from a message
// handled during RunConsoleApp; that run then ends as stopped. False when no
// child runs or it has ended by itself: the run ends as it would have.
bool StopConsoleApp();
