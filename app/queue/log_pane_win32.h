#pragma once

// The log pane's text while a report grows in it: the report so far, then a
// run's output behind it as it arrives, shown as a console shows it (only
// its last line can still change). The pane's state lives here alone.

#include <cstddef>

#include "runner/console_runner.h"

// Replaces the whole text of the log pane with `text`, a report in UTF-8.
void ReplaceLogText(const char* text);

// The pane holds the start of `head` and recording `entry`'s report
// (EntryReport) one after the other, a report in UTF-8: what ReplaceLogText
// put there and the converter's output shown behind it as it arrived. Adds
// the rest, so that the pane holds them whole: a slice of `most` bytes at
// most at a time, and no more lines than fit in one of the pane's steps, on a
// timer of its own, the window's messages handled between them. The pane
// keeps no copy of the rest: each slice reads the model's report as it is
// then, so that a report that grew or moved meanwhile is read where it is.
void FinishLogText(const char* head, int entry, std::size_t most = kCaptureLimit);

// The pane is still taking a finished report's rest.
bool FinishingLogText();

// The pane takes at once what it has yet to take of a finished report, for
// those who read or write its text themselves, and before the model's
// reports are replaced.
void CompleteLogText();

// The model's reports have been replaced: the pane takes no more of the one
// it was finishing, and keeps what it has.
void ForgetFinishedReport();

// The converter's output so far, the first `filled` bytes of `captured`:
// what the pane has not shown yet goes behind its text, `most` bytes of it
// at a time and no more lines than fit in one of its steps. Returns how far
// the pane has taken the output; all of it once the output's zero byte has
// come, as nothing after it is shown.
std::size_t ShowLiveOutput(const char* captured, std::size_t filled,
                           std::size_t most = kCaptureLimit);
