/*
 * Links runs through their own `next` fields, neither owning nor locking them.
 */
#include "runner/child_run.h"

namespace {

ChildRun* firstRun = nullptr;

}  // namespace

bool StartSettled(ChildRun& run)
{
    // Swaps kStarting for itself: an atomic read that changes nothing.
    return InterlockedCompareExchange(&run.startState, kStarting, kStarting) == kSettled;
}

ChildRun* FirstChildRun()
{
    return firstRun;
}

void AddChildRun(ChildRun* run)
{
    ChildRun** last = &firstRun;
    while (*last)
        last = &(*last)->next;
    *last = run;
}

void RemoveChildRun(ChildRun* run)
{
    // `link` starts at the head, so removing the first run needs no special case.
    for (ChildRun** link = &firstRun; *link; link = &(*link)->next)
        if (*link == run) {
            *link = run->next;
            return;
        }
}
