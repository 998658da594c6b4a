#pragma once

// What a queue of recordings needs beyond a single run's seam
// (conversion/request_platform.h): the names as the converter receives
// them, the question before the queue starts, several converters at once
// and the queue's progress. The program implements these on the real dialog
// and runner; the tests record them.

#include <cstddef>
#include <string>

#include "conversion/path_field.h"
#include "runner/console_runner.h"
#include "runner/runner_notice.h"

// `name` in the ANSI code page, as the converter would receive it, and
// whether it can.
PathField ConverterName(const std::wstring& name);

// `name` in the ANSI code page as near as it goes, whole: the report's
// words for a name the converter cannot receive.
std::string ShownName(const std::wstring& name);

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

// How many converters run at once at most: the machine's logical processors.
int ConvertersAtOnce();

// The queue starts, with `total` recordings: the window shows that it runs
// (Go reads Stop) and its progress at 0.
void ShowQueueStarted(int total);
// `ended` of the `total` recordings have ended, skipped ones included.
void ShowQueueProgress(int ended, int total);
// The queue has ended: the window as before it started; the progress stays
// where it got to.
void ShowQueueEnded();

// Starts the converter of queue entry `entry` with its input closed, as a
// single run starts it, and returns at once. False if it could not start:
// `failure` says why, and no notice was shown.
bool StartQueuedConverter(int entry, char* commandLine, RunnerFailure& failure);

// How a converter of the queue ended. With `run.output` nullptr the run
// failed as `failure` says; no notice was shown.
struct QueuedRunEnd {
    int entry = -1;  // -1: no converter of the queue runs
    RunResult run;
    RunnerFailure failure = RunnerFailure::OutputNotRead;
};

// Handles the window's messages until a converter that StartQueuedConverter
// started has ended, and tells of it, once. Its output is the caller's, to
// release with ReleaseConverterOutput.
QueuedRunEnd WaitForQueuedConverter();

// Handles the messages waiting for the window's thread, as
// WaitForQueuedConverter does, and returns at once: the pane takes a long
// text in pieces, with the messages handled between them.
void HandleWindowMessages();

// From now on the pane shows the output of entry `entry`'s converter behind
// its text as it arrives; FinishLogText completes it.
void FollowQueuedOutput(int entry);

// Takes the output shown since FollowQueuedOutput from the pane again: the
// run failed, and its report goes without it.
void ForgetLiveOutput();

// The pane takes a queue's text in pieces of about this many bytes, the
// window's messages handled between them: a report of a full capture at
// once holds the window up for a third of a second, and a queue may have
// many of them ready at once.
constexpr std::size_t kQueuePaneSlice = 32768;

// Of the text given to the pane since the last AppendLogText and the output
// shown behind it, keeps what the output's end can no longer change, takes
// back the rest (the output's last line) and says how much it kept: what
// follows goes behind it with AppendLogText.
std::size_t SettleLogSection();

// Adds `text` behind the pane's text; FinishLogText then completes what
// follows it.
void AppendLogText(const char* text);

// Ends entry `entry`'s converter, from a message handled during
// WaitForQueuedConverter, and returns at once. True if that cut its run
// short; false if it and all it started had ended by themselves, and the run
// ends as it would have.
bool StopQueuedConverter(int entry);

// For the session's end: waits, 5 s at most, until no process of a stopped
// converter lives, so that none still writes or holds a tape image that the
// clean-up deletes.
void AwaitStoppedConverters();
