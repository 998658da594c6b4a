#pragma once

#include <string>

#include "conversion/app_state.h"
#include "conversion/queue_platform.h"
#include "conversion/run_verdict.h"

// The queue of recordings as a model of its own: each recording with its
// source, its tape image, its state, its report and its result, worked by
// one scheduler that starts converters as slots free. Nothing here waits:
// Go checks, asks and starts as many converters as may run at once, each
// start only asked for and made off the window's thread; each further start
// comes from the window (StartNextConverter), each end too (QueuedConverterEnded),
// and once the last run has ended the window closes the queue (FinishQueue).
// The window shows the model's rows and one recording's report; the model
// stays after the queue, until the next load or Go.

// The loaded recordings as rows, each waiting, before Go; no rows for an
// empty queue.
void LoadQueueModel(const RecordingQueue& queue);

// What Go does with a queue of recordings loaded (`state.queue`): checks
// each recording and its tape image as a single run checks its fields,
// skipping the ones that fail and the later of two that would make the same
// tape image; asks once whether to replace the tape images that exist;
// then starts the converters that may run at once and returns. `selection` is the Type
// list's current row, for every recording.
//
// With kEveryLoaderRow (conversion/loader_trial.h) each recording that
// passed is tried with every loader: one run per LoaderTable row, each
// writing its own image (TryImageNameFor). Once all of a recording's tries
// have ended, the best readable one (RankLoaderTries) is put in place of its
// tape image and every other try's image is deleted; after a stop, or at the
// session's end, none is kept, nor where a file other than the one agreed
// to came to its tape image's name since Go. Tried alone, the rows are its tries, ranked,
// the winner marked, the notice names the winner and the Type list selects
// it (ShowBestLoader); in a queue, each recording is one row that names its
// winner.
void QueueRequest(AppState& state, int selection);

// What Go does with a single recording in the fields: a queue of one, with
// the same checks, run, verdict and clean-up. A refusal of the fields is a
// notice, and names the field to mend. A destination that exists is replaced
// only if the user agrees, or agreed in the save picker's own prompt
// (`state.replaceAgreed`); No changes nothing. Else the converter starts and
// Go returns, its end coming as a queue's does. Its report is the single
// run's: the input lines (the tmp file line from `state.tempFilePath`), the
// command line, the output, the stop line where stopped; no result line, no
// summary. Its end shows the single run's notice, or after a runner failure
// the runner's alone. `sourceName` and `destinationName` are the fields'
// texts as typed, for the list. With kEveryLoaderRow it is a queue of one
// recording tried with every loader, as QueueRequest says, after the
// single run's question about an existing tape image.
FieldToFix SingleRequest(AppState& state, const PathField& source, const PathField& destination,
                         const std::wstring& sourceName, const std::wstring& destinationName,
                         int selection);

// Whether the model holds a single run's recording, not a queue's.
bool HoldsSingleRun();

// Starts the next recordings' converters while a slot is free and one
// waits: each start is asked for and goes on off the window's thread. A
// start that cannot be asked for ends its recording at once. True while
// more may start.
bool StartNextConverter();

// A converter StartQueuedConverter started has ended: its recording is
// judged as a single run is.
void QueuedConverterEnded(const QueuedRunEnd& end);

// After the last run has ended (QueueRunsEnded): the summary, the window
// out of the queue's look, and one notice: "Done!" when every tape image
// was written, else how many were, and that the conversions were stopped
// when a stop ended a run or kept one from starting; an error unless every
// image missing is one the user chose to keep or a stop left nothing of;
// none when the user quit.
void FinishQueue();

// Whether a queue is at work: from Go until FinishQueue.
bool QueueInProgress();

// The user chose to stop: every converter still running ends as a stopped
// single run does, and what never started is marked so at once. Nothing
// when no queue runs.
void StopQueue();

// Called every so often while the queue runs: for each running converter
// as for a single run (WatchDestination), the first file seen at its tape
// image's name, where nothing was before, is the one a stop may delete.
void WatchQueueDestinations();

// The session ends (logoff, shutdown) while the queue runs: stops it and
// does each stopped run's clean-up at once, before the system ends the
// program. False, and nothing done, when no queue runs.
bool EndQueueForSessionEnd();

// The model's rows: how many, and what each shows.
int QueueRows();
struct QueueRow {
    std::wstring recording;  // full name
    std::wstring image;      // the tape image's full name
    std::string state;       // in the user's words (conversion/user_texts.h)
    // A try of "Every loader": its loader, the winner marked (TryRowText);
    // the list shows it in place of the recording's name.
    std::string loader;
    int entry = -1;          // the run whose output the row shows live; -1 none
    bool running = false;
    bool finished = false;   // its report has its result line
    bool outputLost = false; // the runner failed: the report goes without the
                             // output, part of which the pane may have shown
    // What the tape image it wrote holds (TapeBlocksColumn and the others):
    // empty until then, and for an image that could not be read.
    std::string blocks;
    std::string data;
    std::string length;
    std::string checks;
};
QueueRow QueueRowAt(int row);

// A row's report, in UTF-8: its input lines, command line, output and result
// line (with the tape image line under it when the run wrote its image), as
// far as it has got; empty before Go.
const std::string& RecordingReport(int row);

// The report of recording `entry` (QueueRow::entry), in UTF-8, as far as it
// has got: the same recording's while the model stands, even once its tries
// are ranked and the rows show them in another order; null when the model
// has no such recording.
const std::string* EntryReport(int entry);

// The first row still waiting or running; -1 when none is.
int FirstUnfinishedRow();

// The whole queue's report in order, in UTF-8: the head, each recording's
// report, the summary once the queue has ended.
std::string WholeQueueReport();
