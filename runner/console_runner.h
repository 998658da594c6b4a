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
// then. The input is written and the output read on a thread of the run's
// own, which never waits for the window; meanwhile the calling thread's
// messages are handled and the output so far is shown (runner/run_window.h),
// also while a nested message loop runs (a message box, a menu, a move).
// `output` is nullptr after a failure, shown to the user except a failed
// write of a non-empty `input`. `commandLine` must be writable:
// CreateProcessA may change it.
ConsoleRun RunConsoleApp(char* commandLine, const char* input);

// Stops the run in progress, from a message handled during RunConsoleApp:
// ends the child's job, whatever is in it (the child alone without a job),
// and waits, 2 s at most, until the job holds no live process, so that none
// writes to the destination any more. True if the child itself was still
// running when it was ended, as its exit code tells; false when no run is
// in progress or the child had ended by itself. Once this has returned, the
// run ends within a second: as stopped when this returned true, otherwise
// as it would have, with whatever the child left running ended. A second
// call answers as the first.
bool StopConsoleApp();
