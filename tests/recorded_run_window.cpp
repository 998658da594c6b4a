#include "recorded_run_window.h"

#include "runner/console_runner.h"
#include "runner/run_window.h"

std::vector<std::size_t>& RecordedOutputShows()
{
    static std::vector<std::size_t> shows;
    return shows;
}

std::map<void*, std::size_t>& LastShownByContext()
{
    static std::map<void*, std::size_t> shown;
    return shown;
}

bool& LastStopAnswer()
{
    static bool answer = false;
    return answer;
}

int& StopsHandled()
{
    static int handled = 0;
    return handled;
}

// As the dialog does for a Stop confirmed with Yes.
void ChildStarted()
{
}

bool TakeDialogMessage(MSG& message)
{
    if (message.message != kStopMessage)
        return false;
    Sleep(static_cast<DWORD>(message.wParam));
    LastStopAnswer() = StopAllChildRuns();
    ++StopsHandled();
    return true;
}

std::size_t ShowRunOutput(void* context, const char*, std::size_t filled)
{
    RecordedOutputShows().push_back(filled);
    LastShownByContext()[context] = filled;
    return filled;
}

std::vector<ChildRun*>& ToldEnds()
{
    static std::vector<ChildRun*> told;
    return told;
}

// The runner's tests take their runs' ends with WaitForEndedRun, or count
// them as told.
void ChildRunEnded(ChildRun* app)
{
    ToldEnds().push_back(app);
}
