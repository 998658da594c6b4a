#pragma once

// What a queue of recordings needs beyond a single run's seam
// (conversion/request_platform.h): the names as the converter receives
// them, the question before the queue starts, several converters at once
// and the queue's progress. The program implements these on the real dialog
// and runner; the tests record them.

#include <string>

#include "conversion/path_field.h"
#include "runner/console_runner.h"
#include "runner/runner_notice.h"

// `name` in the ANSI code page, as the converter would receive it, and
// whether it can.
PathField ConverterName(const std::wstring& name);

// One spelling for all names that the file system takes for one file:
// names that differ only in case.
std::wstring FoldedName(const std::wstring& name);

// One spelling for all names of one folder: the folder's identity where the
// file system gives one, else the final name it resolves to, else its full
// name with ".", ".." and "/" resolved, case aside.
std::wstring FolderKey(const std::wstring& folder);

// Whether `path` names a folder.
bool NamesAFolder(const char* path);

enum class ReplaceAnswer { Yes, No, Cancel };

// Whether to replace the tape images that exist: a question owned by the
// main dialog.
ReplaceAnswer AskToReplace(const char* question);

// Whether to replace a single run's destination that exists: Yes or No, No
// the default, a question owned by the main dialog.
bool UserAgreesToReplace(const char* question);

// How many converters run at once at most: the machine's logical processors.
int ConvertersAtOnce();

// The queue starts, with `total` recordings: the window shows that it runs
// (Go reads Stop) and its progress at 0.
void ShowQueueStarted(int total);
// `ended` of the `total` recordings have ended, skipped ones included.
void ShowQueueProgress(int ended, int total);
// The queue has ended: the window as before it started; the progress shows
// the `endedByThemselves` of `total`, skipped ones included, not the ones a
// stop ended or kept from starting.
void ShowQueueEnded(int endedByThemselves, int total);

// "Every loader" found the best loader of the one recording it tried: the
// Type list selects its row, so that the next Go repeats it.
void ShowBestLoader(int row);

// A single run's converter has started: the window takes the single run's
// look (Go reads Stop, the bar moves on its own, the title stays). Ended:
// back at rest, before its notice; also when it never started.
void ShowSingleRunStarted();
void ShowSingleRunEnded();

// What the runner failed at in a single run, told as the runner tells it:
// its own notice, with no owner.
void ShowRunnerFailure(RunnerFailure failure);

// Starts the converter of queue entry `entry` with its input closed, as a
// single run starts it, and returns at once, the start itself still on its
// way. False if it could not even be asked for: `failure` says why, and no
// notice was shown. Its end comes back through QueuedConverterEnded
// (conversion/queue_request.h), also when the start fails on its way.
bool StartQueuedConverter(int entry, char* commandLine, RunnerFailure& failure);

// How a converter of the queue ended. With `run.output` nullptr the run
// failed as `failure` says (with `run.notStarted` its start did); no notice
// was shown. The output is the
// receiver's, to release with ReleaseConverterOutput.
struct QueuedRunEnd {
    int entry = -1;
    RunResult run;
    RunnerFailure failure = RunnerFailure::OutputNotRead;
};

// The window calls StartNextConverter soon, once its waiting messages have
// been handled, and again while it returns true: an end is told in a pass
// of the runner's window that may tell others, and must not grow by the
// starts it frees.
void StartConvertersSoon();

// Every row of the queue is new (a load, Go); every row's text may have
// changed (a stop); or one row changed.
void ShowQueueRowsChanged();
void ShowEveryRowChanged();
void ShowRowChanged(int row);

// The last run of the queue has ended: the window calls FinishQueue once
// the message it handles now is done.
void QueueRunsEnded();

// Ends entry `entry`'s converter and returns at once. True if that cut its
// run short; false if it and all it started had ended by themselves, and
// the run ends as it would have.
bool StopQueuedConverter(int entry);

// For the session's end: waits, 5 s at most, until no process of a stopped
// converter lives, so that none still writes or holds a tape image that the
// clean-up deletes.
void AwaitStoppedConverters();
