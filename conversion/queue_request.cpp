#include "conversion/queue_request.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "conversion/command_line.h"
#include "conversion/console_text.h"
#include "conversion/counted_text.h"
#include "conversion/loader_table.h"
#include "conversion/queue_platform.h"
#include "conversion/recording_queue.h"
#include "conversion/report.h"
#include "conversion/request_platform.h"
#include "conversion/run_verdict.h"
#include "conversion/tape_image.h"
#include "conversion/user_texts.h"

namespace {

enum class Outcome { Waiting, Written, NotWritten, Crashed, Skipped, Stopped, NotStarted };

// One recording of the queue, from the checks to its result line.
struct Recording {
    std::wstring sourceName;
    std::wstring imageName;
    PathField source;
    PathField destination;
    std::string tempFile;  // the tmp file line's name
    RunInProgress run;  // its tape image before its converter started, and since
    bool running = false;
    bool cutShort = false;             // a stop ended its converter while it ran
    const char* stopNotice = nullptr;  // set by the stop's clean-up, done once
    Outcome outcome = Outcome::Waiting;
    bool wroteImage = false;  // and `image` holds what it holds
    WrittenImage image;
    std::string result;  // its result line or the reason it did not run
    std::string report;  // as far as it has got: kept once, as shown
    // The runner failed to start or to read it, without a notice yet.
    bool runnerFailed = false;
    RunnerFailure failure = RunnerFailure::NotStarted;
};

struct Queue {
    std::vector<Recording> recordings;
    bool single = false;  // a single run's queue of one
    const char* switchText = "";
    int atOnce = 1;
    int next = 0;     // the next recording to start
    int running = 0;
    int ended = 0;    // skipped ones included, never-started ones not
    bool inProgress = false;  // from Go until FinishQueue
    bool finished = false;    // FinishQueue has added the summary
    bool stopAsked = false;
    bool endTold = false;     // QueueRunsEnded has been called
};

// The one queue: the loaded one, the one at work, or the last one run.
Queue queue;

int Total()
{
    return static_cast<int>(queue.recordings.size());
}

// The temporary file's name that a picked source gives: its tape image's,
// with ".tmp" for ".cdt".
std::wstring TempFileFor(const std::wstring& recording)
{
    std::wstring image = TapeImageFor(recording, std::wstring());
    return image.replace(image.size() - 4, 4, L".tmp");
}

// The converter's own text where it can receive the name, else the name as
// near as the code page goes.
void AppendName(std::string& report, const PathField& field, const std::wstring& name)
{
    if (field.form == AnsiForm::Exact) {
        report += field.text;
        return;
    }
    char shown[kPathSize];
    ShownName(name, shown);
    report += shown;
}

void AppendInputLines(Recording& recording, const char* switchText)
{
    std::string& report = recording.report;
    report += kSourceLine;
    AppendName(report, recording.source, recording.sourceName);
    report += kLineBreak;
    report += kDestinationLine;
    AppendName(report, recording.destination, recording.imageName);
    report += kLineBreak;
    report += kSwitchLine;
    report += switchText;
    report += kLineBreak;
    report += kTmpFileLine;
    report += recording.tempFile;
    report += kParagraphBreak;
}

// The result line ends the report of a recording that was to run, below its
// output, as a single run's stop line does; a single run's report has only
// that stop line. The tape image line, if any, right under the result line,
// or in a single run's report under the output.
void Finish(Recording& recording, const char* result, Outcome outcome,
            const std::string& imageLine = std::string())
{
    if (!queue.single) {
        recording.report += kLineBreak;
        recording.report += result;
        recording.report += imageLine;
        recording.report += kParagraphBreak;
    } else if (outcome == Outcome::Stopped) {
        recording.report += kLineBreak;
        recording.report += result;
    } else {
        recording.report += imageLine;
    }
    recording.result = result;
    recording.outcome = outcome;
    ++queue.ended;
}

void Skip(Recording& recording, const char* reason)
{
    recording.report += kSkippedLine;
    recording.report += reason;
    recording.report += kParagraphBreak;
    recording.result = reason;
    recording.outcome = Outcome::Skipped;
    ++queue.ended;
}

void LoadRows(const RecordingQueue& loaded)
{
    queue = Queue();
    queue.recordings.resize(loaded.recordings.size());
    for (std::size_t i = 0; i < loaded.recordings.size(); ++i) {
        Recording& recording = queue.recordings[i];
        recording.sourceName = loaded.recordings[i];
        recording.imageName = TapeImageFor(recording.sourceName, loaded.imageFolder);
        char tempFile[kPathSize];
        ShownName(TempFileFor(recording.sourceName), tempFile);
        recording.tempFile = tempFile;
    }
}

// Every check of a single run, then the one a queue adds: of two recordings
// that would make the same tape image, the later is skipped, so that no two
// runs write one file. A recording that is skipped anyway makes none.
void CheckRecordings()
{
    std::unordered_set<std::wstring> images;
    for (Recording& recording : queue.recordings) {
        recording.source = ConverterName(recording.sourceName);
        recording.destination = ConverterName(recording.imageName);
        AppendInputLines(recording, queue.switchText);
        InputProblem problem = FindInputProblem(recording.source, recording.destination);
        if (problem.notice)
            Skip(recording, problem.notice);
        else if (!images.insert(FoldedName(recording.imageName)).second)
            Skip(recording, kSameImageAsEarlier);
    }
}

// One question for all the tape images that exist, or may: Yes replaces
// them, No skips their recordings, Cancel starts nothing. False for Cancel.
bool AskAboutExistingImages()
{
    int existing = 0;
    for (Recording& recording : queue.recordings) {
        if (recording.outcome != Outcome::Waiting)
            continue;
        recording.run.before = StampFile(recording.destination.text);
        if (recording.run.before.look != FileLook::Absent)
            ++existing;
    }
    if (existing == 0)
        return true;
    std::string question =
        existing == 1 ? std::string(kOneImageExists) : CountedText(kImagesExist, {existing});
    switch (AskToReplace(question.c_str())) {
    case ReplaceAnswer::Yes:
        return true;
    case ReplaceAnswer::Cancel:
        return false;
    case ReplaceAnswer::No:
        break;
    }
    for (Recording& recording : queue.recordings)
        if (recording.outcome == Outcome::Waiting && recording.run.before.look != FileLook::Absent)
            Skip(recording, kImageExistsKept);
    return true;
}

bool MayStartMore()
{
    return queue.inProgress && !queue.stopAsked && queue.running < queue.atOnce &&
           queue.next < Total();
}

// The output as a single run's report holds it: as the pane shows it, each
// line in its last state; a zero byte ends it.
std::string ShownOutput(const char* output)
{
    std::size_t length = std::strlen(output);
    std::vector<char> area(length + 1, '\0');
    ConsoleText shown(area.data(), area.size(), AnsiIsUtf8());
    shown.Take(output, length);
    shown.End();
    return area.data();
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

int Count(std::initializer_list<Outcome> outcomes)
{
    int count = 0;
    for (const Recording& recording : queue.recordings)
        count += std::find(outcomes.begin(), outcomes.end(), recording.outcome) != outcomes.end();
    return count;
}

std::string Summary()
{
    return CountedText(kQueueSummary,
                       {Count({Outcome::Written}), Count({Outcome::NotWritten, Outcome::Crashed}),
                        Count({Outcome::Skipped}), Count({Outcome::Stopped, Outcome::NotStarted})});
}

// A single run's bar moves on its own and its title stays.
void ShowProgress()
{
    if (!queue.single)
        ShowQueueProgress(queue.ended, Total());
}

// The queue is done once nothing runs and nothing more may start.
void EndIfDone()
{
    if (queue.inProgress && !queue.endTold && queue.running == 0 && !MayStartMore()) {
        queue.endTold = true;
        QueueRunsEnded();
    }
}

// A tape image the converter wrote is "written", but one that holds no
// readable tape or fails its checks says so.
std::string WrittenState(const WrittenImage& image)
{
    if (!image.readable)
        return kStateWrittenBut + std::string(kTapeImageUnreadable);
    std::string verdict = TapeVerdictText(image.summary);
    if (!verdict.empty())
        return kStateWrittenBut + verdict;
    if (image.summary.badChecks > 0)
        return std::string(kStateWrittenBut) + kStateChecksBad;
    return kStateWritten;
}

std::string StateOf(const Recording& recording)
{
    if (recording.running)
        return kStateConverting;
    switch (recording.outcome) {
    case Outcome::Waiting:
        return kStateWaiting;
    case Outcome::Written:
        return WrittenState(recording.image);
    case Outcome::NotWritten:
        return kStateNotWritten + recording.result;
    case Outcome::Crashed:
        return kStateCrashed + recording.result;
    case Outcome::Skipped:
        return kStateSkipped + recording.result;
    case Outcome::Stopped:
        if (recording.result == kStopped)
            return kStateStopped;
        return std::string(kStateStopped) + ": " + recording.result;
    case Outcome::NotStarted:
        return kStateNotStarted;
    }
    return std::string();
}

}  // namespace

void LoadQueueModel(const RecordingQueue& loaded)
{
    if (queue.inProgress)
        return;
    LoadRows(loaded);
    ShowQueueRowsChanged();
}

void QueueRequest(AppState& state, int selection)
{
    if (queue.inProgress)
        return;
    int row = (selection >= 0 && selection < kLoaderCount) ? selection : 0;
    LoadRows(state.queue);
    queue.switchText = LoaderTable[row].switchText;
    queue.atOnce = std::max(ConvertersAtOnce(), 1);
    CheckRecordings();
    if (!AskAboutExistingImages()) {
        LoadRows(state.queue);
        ShowQueueRowsChanged();
        return;
    }
    state.loaderIndex = row;
    queue.inProgress = true;
    ShowQueueRowsChanged();
    ShowQueueStarted(Total());
    ShowQueueProgress(queue.ended, Total());
    if (StartNextConverter())
        StartConvertersSoon();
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
    // The list always has a row selected; anything else falls back to "none"
    // rather than indexing past the table.
    int row = (selection >= 0 && selection < kLoaderCount) ? selection : 0;
    queue = Queue();
    queue.single = true;
    queue.switchText = LoaderTable[row].switchText;
    queue.recordings.resize(1);
    Recording& recording = queue.recordings[0];
    recording.sourceName = sourceName;
    recording.imageName = destinationName;
    recording.source = source;
    recording.destination = destination;
    recording.tempFile = state.tempFilePath;
    AppendInputLines(recording, queue.switchText);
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
        if (recording.outcome != Outcome::Waiting)
            continue;
        char commandLine[kCommandLineSize];
        BuildCommandLine(queue.switchText, recording.source.text, recording.destination.text,
                         commandLine);
        recording.report += commandLine;
        recording.report += kParagraphBreak;
        recording.run = {recording.destination.text, StampFile(recording.destination.text), {}};
        RunnerFailure failure = RunnerFailure::NotStarted;
        if (!StartQueuedConverter(entry, commandLine, failure)) {
            recording.runnerFailed = true;
            recording.failure = failure;
            Finish(recording, RunnerFailureText(failure), Outcome::NotWritten);
            ShowRowChanged(entry);
            ShowProgress();
            break;
        }
        recording.running = true;
        ++queue.running;
        if (queue.single)
            ShowSingleRunStarted();
        ShowRowChanged(entry);
        break;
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
        recording.report += ShownOutput(end.run.output);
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
    ShowRowChanged(end.entry);
    ShowProgress();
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
// run.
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
    ShowQueueEnded(Total() - Count({Outcome::Stopped, Outcome::NotStarted}), Total());
    if (QuittingAfterRun())
        return;
    int written = Count({Outcome::Written});
    if (queue.stopAsked)
        ShowRequestNotice(CountedText(kQueueStopped, {written, Total()}).c_str(),
                          NoticeKind::Failure);
    else if (written == Total())
        ShowRequestNotice(kDone, NoticeKind::Completion);
    else
        ShowRequestNotice(CountedText(kSomeImagesWritten, {written, Total()}).c_str(),
                          NoticeKind::Failure);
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
            recording.report += kNotStarted;
            recording.report += kParagraphBreak;
            recording.result = kNotStarted;
            recording.outcome = Outcome::NotStarted;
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
    return true;
}

int QueueRows()
{
    return Total();
}

QueueRow QueueRowAt(int row)
{
    const Recording& recording = queue.recordings[row];
    QueueRow shown;
    shown.recording = recording.sourceName;
    shown.image = recording.imageName;
    shown.state = StateOf(recording);
    shown.running = recording.running;
    shown.finished = !recording.running && recording.outcome != Outcome::Waiting;
    shown.outputLost = recording.runnerFailed;
    if (recording.wroteImage && recording.image.readable) {
        shown.blocks = TapeBlocksColumn(recording.image.summary);
        shown.data = TapeDataColumn(recording.image.summary);
        shown.length = TapeLengthColumn(recording.image.summary);
        shown.checks = TapeChecksColumn(recording.image.summary);
    }
    return shown;
}

const std::string& RecordingReport(int row)
{
    return queue.recordings[row].report;
}

int FirstUnfinishedRow()
{
    for (int row = 0; row < Total(); ++row)
        if (queue.recordings[row].running || queue.recordings[row].outcome == Outcome::Waiting)
            return row;
    return -1;
}

std::string WholeQueueReport()
{
    std::string report = BuildReportHead();
    for (const Recording& recording : queue.recordings)
        report += recording.report;
    if (queue.finished && !queue.single)
        report += Summary();
    return report;
}
