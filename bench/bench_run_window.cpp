#include "runner/run_window.h"

// A bench has no dialog: every message is dispatched, and the output is
// looked at once the run is over.
void ChildStarted()
{
}

bool TakeDialogMessage(MSG&)
{
    return false;
}

std::size_t ShowRunOutput(void*, const char*, std::size_t filled)
{
    return filled;
}

// The benches take their runs' ends with WaitForEndedRun.
void ChildRunEnded(ChildRun*)
{
}
