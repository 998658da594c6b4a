#pragma once

#include <windows.h>

#include <cstddef>
#include <map>
#include <vector>

#include "runner/console_runner.h"

// What the runner showed of the output during a run: the fill count of each
// ShowRunOutput, in order.
std::vector<std::size_t>& RecordedOutputShows();

// The last fill count shown for each run, by the context it was started with.
std::map<void*, std::size_t>& LastShownByContext();

// The runs told to have ended (ChildRunEnded), in order.
std::vector<ChildRun*>& ToldEnds();

// A thread message that the runner's tests post to the running thread: the
// runner hands it to the window, which stops the run, after holding the
// thread `wParam` milliseconds as the Stop question would.
constexpr UINT kStopMessage = WM_APP + 1;

// What StopAllChildRuns answered for the last kStopMessage, and how many were
// handled.
bool& LastStopAnswer();
int& StopsHandled();
