#pragma once

// Whose output a run's context (ShowRunOutput) belongs to.

// The single run's, which the pane always shows.
bool IsSingleRun(void* context);

// The queue's run whose output the pane follows now (FollowQueuedOutput).
bool IsFollowedRun(void* context);
