// The queue's scheduler: Go's start, each converter's start and end, the
// stop, the session's end, and the queue's and single run's close. The
// model, the checks and "Every loader" are files of their own
// (conversion/queue_model.h, queue_checks.h, every_loader.h).

#include "conversion/queue_request.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "conversion/command_line.h"
#include "conversion/console_text.h"
#include "conversion/counted_text.h"
#include "conversion/every_loader.h"
#include "conversion/loader_table.h"
#include "conversion/loader_trial.h"
#include "conversion/queue_checks.h"
#include "conversion/queue_model.h"
#include "conversion/queue_platform.h"
#include "conversion/report.h"
#include "conversion/request_platform.h"
#include "conversion/run_verdict.h"
#include "conversion/user_texts.h"
#include "conversion/whole_characters.h"

namespace {

// A single run's bar moves on its own and its title stays.
void ShowProgress()
{
    if (!queue.single)
        ShowQueueProgress(queue.ended, Total());
}

// A single run starts at Go. A try writes under a name of its own, looked
// at as it starts; its recording's tape image is looked at as the best try
// is put in place.
bool ImageAsAtGo(int entry)
{
    Recording& recording = queue.recordings[entry];
    if (queue.single || recording.group >= 0 || StillAsAtGo(recording))
        return true;
    EndRun(recording.run);
    Skip(recording, kImageAppearedAfterGo);
    ShowRowChanged(entry);
    ShowProgress();
    return false;
}

bool MayStartMore()
{
    return queue.inProgress && !queue.stopAsked && queue.running < queue.atOnce &&
           queue.next < Total();
}

// Room in a report for what follows the output: the result line and the
// tape image's line.
constexpr std::size_t kLinesAfterOutput = 4096;

// Puts the output behind the report as the pane shows it, in UTF-8, each
// line in its last state; a zero byte ends it. Made in the report's own
// memory, which grows once: a full capture is 400 KB, and a copy of it on
// the way, and another as the lines after it came, raised the peak working
// set as the run ended.
void AppendShownOutput(std::string& report, const char* output)
{
    std::size_t length = std::strlen(output);
    std::size_t bound = Utf8Bound(output, length);
    std::size_t at = report.size();
    report.reserve(at + bound + kLinesAfterOutput);
    // Zeros: the area starts empty, and the shown text is never longer than
    // the output in UTF-8.
    report.resize(at + bound + 1);
    ConsoleText shown(&report[at], bound + 1, AnsiIsUtf8());
    shown.Take(output, length);
    shown.End();
    report.resize(at + shown.Length());
}

// The clean-up of a single run's stop, done once, whether the session's
// end or the run's own end comes first.
const char* CleanUpOnce(Recording& recording)
{
    if (!recording.stopNotice)
        recording.stopNotice =
            CleanUpAfterStop(recording.run, StampFile(recording.destination.text));
    return recording.stopNotice;
}

// The queue is done once nothing runs and nothing more may start.
void EndIfDone()
{
    if (queue.inProgress && !queue.endTold && queue.running == 0 && !MayStartMore()) {
        queue.endTold = true;
        QueueRunsEnded();
    }
}

// Go's start of a queue once it is checked and asked about: with "Every
// loader" each recording first becomes its tries.
void StartQueue()
{
    if (queue.everyLoader)
        ExpandIntoTries();
    queue.atOnce = std::max(ConvertersAtOnce(), 1);
    queue.inProgress = true;
    ShowQueueRowsChanged();
    ShowQueueStarted(Total());
    ShowQueueProgress(queue.ended, Total());
    if (StartNextConverter())
        StartConvertersSoon();
}

}  // namespace

void QueueRequest(AppState& state, int selection)
{
    if (queue.inProgress)
        return;
    bool everyLoader = selection == kEveryLoaderRow;
    int row = (selection >= 0 && selection < kLoaderCount) ? selection : 0;
    LoadRows(state.queue);
    queue.everyLoader = everyLoader;
    queue.switchText = everyLoader ? kEveryLoaderLabel : LoaderTable[row].switchText;
    CheckRecordings();
    if (!AskAboutExistingImages()) {
        LoadRows(state.queue);
        ShowQueueRowsChanged();
        return;
    }
    state.loaderIndex = everyLoader ? kEveryLoaderRow : row;
    StartQueue();
}

FieldToFix SingleRequest(AppState& state, const PathField& source, const PathField& destination,
                         const std::wstring& sourceName, const std::wstring& destinationName,
                         int selection)
{
    if (queue.inProgress)
        return FieldToFix::None;
    InputProblem problem = FindInputProblem(source, destination);
    if (problem.notice) {
        ShowRequestNotice(problem.notice, NoticeKind::Failure);
        return problem.field;
    }
    if (!MayReplaceDestination(state, destination))
        return FieldToFix::None;
    // The list always has a row selected; anything else falls back to "none"
    // rather than indexing past the table. "Every loader" runs as a queue of
    // its tries, its tape image agreed to above as a single run's.
    bool everyLoader = selection == kEveryLoaderRow;
    int row = (selection >= 0 && selection < kLoaderCount) ? selection : 0;
    queue = Queue();
    queue.single = !everyLoader;
    queue.everyLoader = everyLoader;
    queue.switchText = everyLoader ? kEveryLoaderLabel : LoaderTable[row].switchText;
    queue.recordings.resize(1);
    Recording& recording = queue.recordings[0];
    recording.sourceName = sourceName;
    recording.imageName = destinationName;
    recording.source = source;
    recording.destination = destination;
    AppendAnsiAsUtf8(recording.tempFile, state.tempFilePath, std::strlen(state.tempFilePath));
    recording.switchText = queue.switchText;
    AppendInputLines(recording, queue.switchText);
    if (everyLoader) {
        LookAtGo(recording);
        state.loaderIndex = kEveryLoaderRow;
        StartQueue();
        return FieldToFix::None;
    }
    state.loaderIndex = row;
    queue.inProgress = true;
    ShowQueueRowsChanged();
    StartNextConverter();
    return FieldToFix::None;
}

bool HoldsSingleRun()
{
    return queue.single;
}

bool StartNextConverter()
{
    while (MayStartMore()) {
        int entry = queue.next++;
        Recording& recording = queue.recordings[entry];
        if (recording.outcome != Outcome::Waiting || !ImageAsAtGo(entry))
            continue;
        char commandLine[kCommandLineSize];
        BuildCommandLine(recording.switchText, recording.source.text, recording.destination.text,
                         commandLine);
        AppendAnsiAsUtf8(recording.report, commandLine, std::strlen(commandLine));
        recording.report += kParagraphBreak;
        EndRun(recording.run);
        recording.run = BeginRun(recording.destination.text);
        // A try never writes over a file that came to its name since.
        if (recording.group >= 0 && recording.run.before.look != FileLook::Absent) {
            Finish(recording, kTryNamesTaken, Outcome::Skipped);
            ShowEntryChanged(entry);
            ShowProgress();
            TryEnded(recording.group);
            continue;
        }
        RunnerFailure failure = RunnerFailure::NotStarted;
        if (!StartQueuedConverter(entry, commandLine, failure)) {
            recording.runnerFailed = true;
            recording.failure = failure;
            EndRun(recording.run);
            Finish(recording, RunnerFailureText(failure), Outcome::NotWritten);
            ShowEntryChanged(entry);
            ShowProgress();
            if (recording.group >= 0)
                TryEnded(recording.group);
            continue;
        }
        recording.running = true;
        ++queue.running;
        if (queue.single)
            ShowSingleRunStarted();
        ShowEntryChanged(entry);
    }
    if (MayStartMore())
        return true;
    EndIfDone();
    return false;
}

// A run that ended is judged as a single run is; a failed one by the
// runner's words.
void QueuedConverterEnded(const QueuedRunEnd& end)
{
    Recording& recording = queue.recordings[end.entry];
    recording.running = false;
    --queue.running;
    FileStamp after = StampFile(recording.destination.text);
    if (end.run.output) {
        AppendShownOutput(recording.report, end.run.output);
        ReleaseConverterOutput(end.run.output);
    }
    if (end.run.stopped) {
        if (!end.run.output) {
            recording.runnerFailed = true;
            recording.failure = end.failure;
        }
        Finish(recording, StopVerdict(end.run, CleanUpOnce(recording)), Outcome::Stopped);
    } else if (!end.run.output) {
        recording.runnerFailed = true;
        recording.failure = end.failure;
        Finish(recording, RunnerFailureText(end.failure), Outcome::NotWritten);
    } else {
        RunVerdict verdict = VerdictOfRun(end.run, recording.run.before, after);
        Outcome outcome = verdict.kind == NoticeKind::Completion ? Outcome::Written
                          : IsCrashExitCode(end.run.exitCode) ? Outcome::Crashed
                                                              : Outcome::NotWritten;
        std::string imageLine;
        if (verdict.wroteImage) {
            recording.wroteImage = true;
            imageLine = ReadWrittenImage(recording.destination.text, recording.image);
        }
        Finish(recording, verdict.text, outcome, imageLine);
    }
    recording.left = after;
    // A try's image waits for its recording's other tries.
    if (recording.group < 0)
        EndRun(recording.run);
    ShowEntryChanged(end.entry);
    ShowProgress();
    if (recording.group >= 0)
        TryEnded(recording.group);
    if (MayStartMore())
        StartConvertersSoon();
    else
        EndIfDone();
}

// A single run's end: the runner's notice of its failure, shown whatever
// came after it; then, but for a quit, what the run left, or what became of
// it after a stop.
void FinishSingleRun()
{
    ShowSingleRunEnded();
    const Recording& recording = queue.recordings[0];
    if (recording.runnerFailed)
        ShowRunnerFailure(recording.failure);
    if (QuittingAfterRun())
        return;
    if (recording.outcome == Outcome::Stopped)
        ShowRequestNotice(recording.result.c_str(), recording.result == kStopped
                                                        ? NoticeKind::Completion
                                                        : NoticeKind::Failure);
    else if (!recording.runnerFailed)
        ShowRequestNotice(recording.result.c_str(), recording.outcome == Outcome::Written
                                                        ? NoticeKind::Completion
                                                        : NoticeKind::Failure);
}

// The window leaves the queue's look before the notice, as after a single
// run. The notice says what happened: a stop only if it ended a run or kept
// one from starting; information where every tape image is written or was
// left by the user's choice, as a single run's stop is.
void FinishQueue()
{
    if (!queue.inProgress)
        return;
    queue.inProgress = false;
    queue.finished = true;
    if (queue.single) {
        FinishSingleRun();
        return;
    }
    ShowQueueEnded(Total() - CountRuns({Outcome::Stopped, Outcome::NotStarted}), Total());
    const Group* tried = RowsAreTries() ? &queue.groups[0] : nullptr;
    if (tried && tried->recording.outcome == Outcome::Written)
        ShowBestLoader(tried->winner);
    if (QuittingAfterRun())
        return;
    int total = static_cast<int>(Results().size());
    int written = Count({Outcome::Written});
    NoticeKind kind =
        written + LeftByChoice() == total ? NoticeKind::Completion : NoticeKind::Failure;
    if (Count({Outcome::Stopped, Outcome::NotStarted}) > 0)
        ShowRequestNotice(CountedText(kQueueStopped, {written, total}).c_str(), kind);
    else if (tried)
        ShowRequestNotice(tried->recording.result.c_str(),
                          written == 1 ? NoticeKind::Completion : NoticeKind::Failure);
    else if (written == total)
        ShowRequestNotice(kDone, NoticeKind::Completion);
    else
        ShowRequestNotice(CountedText(kSomeImagesWritten, {written, total}).c_str(), kind);
}

bool QueueInProgress()
{
    return queue.inProgress;
}

// What never started is marked in one pass: no converter, no step of its
// own, and no part of the progress.
void StopQueue()
{
    if (!queue.inProgress || queue.stopAsked)
        return;
    queue.stopAsked = true;
    for (std::size_t i = 0; i < queue.recordings.size(); ++i) {
        Recording& recording = queue.recordings[i];
        if (recording.running) {
            recording.cutShort = StopQueuedConverter(static_cast<int>(i));
        } else if (recording.outcome == Outcome::Waiting) {
            EndRun(recording.run);
            recording.report += kNotStarted;
            recording.report += kParagraphBreak;
            recording.result = kNotStarted;
            recording.outcome = Outcome::NotStarted;
            if (recording.group >= 0)
                TryEnded(recording.group);
        }
    }
    ShowEveryRowChanged();
    EndIfDone();
}

void WatchQueueDestinations()
{
    if (!queue.inProgress)
        return;
    for (Recording& recording : queue.recordings)
        if (recording.running)
            NoteFirstFile(recording.run);
}

bool EndQueueForSessionEnd()
{
    if (!queue.inProgress)
        return false;
    StopQueue();
    AwaitStoppedConverters();
    // A converter that had ended by itself left a finished tape image.
    for (Recording& recording : queue.recordings)
        if (recording.running && recording.cutShort)
            CleanUpOnce(recording);
    // No try's image outlives the session: none was put in place yet.
    for (Group& group : queue.groups) {
        if (group.settled)
            continue;
        for (int entry : group.tries) {
            Recording& attempt = queue.recordings[entry];
            if (attempt.running && attempt.cutShort)
                continue;
            if (attempt.running)
                attempt.left = StampFile(attempt.destination.text);
            RemoveTryImage(attempt);
        }
    }
    return true;
}

