#pragma once

// What the runner tells the user went wrong. The program words it and shows
// a message box with no owner; the runner's tests record it instead.
enum class RunnerFailure {
    OutOfMemory,    // no capture area, or no thread or window to read the output with
    PipeNotMade,    // either pipe
    NotStarted,     // the child could not be started
    OutputNotRead,  // reading the output failed other than at its end
};

void ShowRunnerNotice(RunnerFailure failure);
