#include "conversion/queue_request.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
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
#include "conversion/user_texts.h"

namespace {

// Kept: skipped as the user chose to keep its tape image.
enum class Outcome { Pending, Written, NotWritten, Skipped, Kept, Stopped, NotStarted };

// One recording of the queue, from the checks to its result line.
struct Recording {
    PathField source;
    PathField destination;
    RunInProgress run;  // its tape image before its converter started, and since
    bool running = false;
    bool cutShort = false;             // a stop ended its converter while it ran
    const char* stopNotice = nullptr;  // set by the stop's clean-up, done once
    Outcome outcome = Outcome::Pending;
    const char* result = nullptr;  // its result line, once it has one
    std::string report;  // its part of the report, until it has gone into the pane
};

struct Queue {
    std::vector<Recording> recordings;
    const char* switchText = "";
    int atOnce = 1;
    int next = 0;     // the next recording to start
    int running = 0;
    int ended = 0;    // skipped ones included
    int inPane = 0;   // recordings whose whole report the pane holds
    bool paneFollows = false;  // the pane shows recordings[inPane]'s report so far
    std::size_t paneHas = 0;   // ... or this much of it, a piece at a time
    bool stopAsked = false;
};

// The queue at work, for a stop or the session's end.
Queue* activeQueue = nullptr;

int Total(const Queue& queue)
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
    report += field.form == AnsiForm::Exact ? std::string(field.text) : ShownName(name);
}

void AppendInputLines(Recording& recording, const std::wstring& source,
                      const std::wstring& image, const char* switchText)
{
    std::string& report = recording.report;
    report += kSourceLine;
    AppendName(report, recording.source, source);
    report += kLineBreak;
    report += kDestinationLine;
    AppendName(report, recording.destination, image);
    report += kLineBreak;
    report += kSwitchLine;
    report += switchText;
    report += kLineBreak;
    report += kTmpFileLine;
    report += ShownName(TempFileFor(source));
    report += kParagraphBreak;
}

// The result line ends the report of a recording that was to run, below its
// output, as a single run's stop line does.
void Finish(Queue& queue, Recording& recording, const char* result, Outcome outcome)
{
    recording.report += kLineBreak;
    recording.report += result;
    recording.report += kParagraphBreak;
    recording.outcome = outcome;
    recording.result = result;
    ++queue.ended;
}

void Skip(Queue& queue, Recording& recording, const char* reason,
          Outcome outcome = Outcome::Skipped)
{
    recording.report += kSkippedLine;
    recording.report += reason;
    recording.report += kParagraphBreak;
    recording.outcome = outcome;
    ++queue.ended;
}

// A tape image's folder by its key, each folder as spelled looked at once,
// then its own name, case aside.
std::wstring ImageKey(std::unordered_map<std::wstring, std::wstring>& folderKeys,
                      const std::wstring& image)
{
    std::size_t nameStart = image.find_last_of(L"\\/") + 1;
    std::wstring folder = image.substr(0, nameStart);
    auto known = folderKeys.find(folder);
    if (known == folderKeys.end())
        known = folderKeys.emplace(folder, FolderKey(folder)).first;
    return known->second + L'\\' + FoldedName(image.substr(nameStart));
}

// What a single run's checks leave to the converter to find: a recording
// deleted or renamed since it was loaded, or replaced by a folder.
const char* SourceProblem(const Recording& recording)
{
    switch (StampFile(recording.source.text).look) {
    case FileLook::Absent:
        return kRecordingNotFound;
    case FileLook::Other:
        return NamesAFolder(recording.source.text) ? kSourceIsAFolder : nullptr;
    case FileLook::File:
        break;
    }
    return nullptr;
}

// Every check of a single run, then those a queue adds: the recording is
// still a file, and of two recordings that would make the same tape image
// (one folder, however named, and one name but for case), the later is
// skipped, so that no two runs write one file. A recording that is skipped
// anyway makes none. Each folder as spelled is looked at once: a queue's
// recordings mostly share a few.
void CheckRecordings(Queue& queue, const RecordingQueue& loaded)
{
    std::unordered_set<std::wstring> images;
    std::unordered_map<std::wstring, std::wstring> folderKeys;
    queue.recordings.resize(loaded.recordings.size());
    for (std::size_t i = 0; i < loaded.recordings.size(); ++i) {
        const std::wstring& source = loaded.recordings[i];
        std::wstring image = TapeImageFor(source, loaded.imageFolder);
        Recording& recording = queue.recordings[i];
        recording.source = ConverterName(source);
        recording.destination = ConverterName(image);
        AppendInputLines(recording, source, image, queue.switchText);
        const char* problem = FindInputProblem(recording.source, recording.destination).notice;
        if (!problem)
            problem = SourceProblem(recording);
        if (problem)
            Skip(queue, recording, problem);
        else if (!images.insert(ImageKey(folderKeys, image)).second)
            Skip(queue, recording, kSameImageAsEarlier);
    }
}

// The question names the first few tape images, then says how many more.
constexpr int kImagesNamed = 5;

std::string ReplaceQuestion(const Queue& queue, int existing)
{
    std::vector<const char*> names;
    for (const Recording& recording : queue.recordings)
        if (recording.outcome == Outcome::Pending && recording.run.before.look != FileLook::Absent)
            names.push_back(recording.destination.text);
    if (existing == 1)
        return std::string(names.front()) + kOneImageExists;
    std::string question = CountedText(kImagesExist, {existing});
    for (int i = 0; i < existing && i < kImagesNamed; ++i)
        question += std::string("\n") + names[i];
    if (existing > kImagesNamed)
        question += "\n" + CountedText(kAndMoreImages, {existing - kImagesNamed});
    return question + "\n" + kReplaceThem;
}

// One question for all the tape images that exist, or may: Yes replaces
// them, No skips their recordings, Cancel starts nothing. False for Cancel.
bool AskAboutExistingImages(Queue& queue)
{
    int existing = 0;
    for (Recording& recording : queue.recordings) {
        if (recording.outcome != Outcome::Pending)
            continue;
        recording.run.before = StampFile(recording.destination.text);
        if (recording.run.before.look != FileLook::Absent)
            ++existing;
    }
    if (existing == 0)
        return true;
    switch (AskToReplace(ReplaceQuestion(queue, existing).c_str())) {
    case ReplaceAnswer::Yes:
        return true;
    case ReplaceAnswer::Cancel:
        return false;
    case ReplaceAnswer::No:
        break;
    }
    for (Recording& recording : queue.recordings)
        if (recording.outcome == Outcome::Pending && recording.run.before.look != FileLook::Absent)
            Skip(queue, recording, kImageExistsKept, Outcome::Kept);
    return true;
}

// Each tape image is looked at again as its converter is about to start:
// one there now that was not at Go, or a file other than the one the user
// agreed to replace, is another program's and never replaced. A file whose
// identity is unknown is the one agreed to while it is as it was.
bool ImageAsAtGo(Queue& queue, Recording& recording)
{
    const FileStamp& atGo = recording.run.before;
    FileStamp now = StampFile(recording.destination.text);
    bool asAtGo = now.look == FileLook::Absent || atGo.look == FileLook::Other;
    if (atGo.look == FileLook::File && now.look == FileLook::File)
        asAtGo = IdentityKnown(atGo) ? SameFile(atGo, now)
                                     : now.creation == atGo.creation &&
                                           now.lastWrite == atGo.lastWrite && now.size == atGo.size;
    if (asAtGo)
        return true;
    Skip(queue, recording, kImageAppearedAfterGo);
    ShowQueueProgress(queue.ended, Total(queue));
    return false;
}

bool MayStartMore(const Queue& queue)
{
    return !queue.stopAsked && queue.running < queue.atOnce && queue.next < Total(queue);
}

// Starts the next converter, if one may start; a start that fails ends its
// recording at once. One at a time: a start takes the window's thread some
// milliseconds, and a queue may start many at once.
void StartNext(Queue& queue)
{
    while (MayStartMore(queue)) {
        int entry = queue.next++;
        Recording& recording = queue.recordings[entry];
        if (recording.outcome != Outcome::Pending || !ImageAsAtGo(queue, recording))
            continue;
        char commandLine[kCommandLineSize];
        BuildCommandLine(queue.switchText, recording.source.text, recording.destination.text,
                         commandLine);
        recording.report += commandLine;
        recording.report += kParagraphBreak;
        recording.run = {recording.destination.text, StampFile(recording.destination.text), {}};
        RunnerFailure failure = RunnerFailure::NotStarted;
        if (!StartQueuedConverter(entry, commandLine, failure)) {
            Finish(queue, recording, RunnerFailureText(failure), Outcome::NotWritten);
            continue;
        }
        recording.running = true;
        ++queue.running;
        return;
    }
}

// Where the next piece of `text` from `from` ends: behind the last line
// break within a slice, or the first one after it for a longer line; never
// inside a character, whatever the code page, nor between CR and LF.
std::size_t PieceEnd(const std::string& text, std::size_t from)
{
    if (text.size() - from <= kQueuePaneSlice)
        return text.size();
    std::size_t lineEnd = text.rfind('\n', from + kQueuePaneSlice - 1);
    if (lineEnd == std::string::npos || lineEnd < from)
        lineEnd = text.find('\n', from + kQueuePaneSlice);
    return lineEnd == std::string::npos ? text.size() : lineEnd + 1;
}

// The pane takes the reports in the queue's order: each whole once it has
// its result line; the first unfinished one as far as it has got, its
// output following as it arrives. A report in the pane is dropped here.
// One step at most a call, the window's messages handled between steps:
// under load each costs the window up to a quarter of a second, however
// short. True while more waits.
bool ShowWhatHasEnded(Queue& queue)
{
    if (queue.inPane == Total(queue))
        return false;
    Recording& recording = queue.recordings[queue.inPane];
    if (recording.outcome == Outcome::Pending) {
        if (recording.running && !queue.paneFollows) {
            AppendLogText(recording.report.c_str());
            FollowQueuedOutput(queue.inPane);
            queue.paneFollows = true;
        }
        return false;
    }
    // Of one the pane followed, the pane has shown the output so far.
    if (queue.paneFollows) {
        queue.paneHas = SettleLogSection();
        queue.paneFollows = false;
        return true;
    }
    std::size_t end = PieceEnd(recording.report, queue.paneHas);
    AppendLogText(recording.report.substr(queue.paneHas, end - queue.paneHas).c_str());
    queue.paneHas = end;
    if (end == recording.report.size()) {
        queue.paneHas = 0;
        std::string().swap(recording.report);
        ++queue.inPane;
    }
    return true;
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

// A run that ended is judged as a single run is; a failed one by the
// runner's words. A failed run's output, part of which may have been shown,
// goes from the pane, as a single run's does.
void EndRecording(Queue& queue, const QueuedRunEnd& end)
{
    Recording& recording = queue.recordings[end.entry];
    recording.running = false;
    --queue.running;
    FileStamp after = StampFile(recording.destination.text);
    if (end.run.output) {
        recording.report += ShownOutput(end.run.output);
        ReleaseConverterOutput(end.run.output);
    } else if (queue.paneFollows && end.entry == queue.inPane) {
        ForgetLiveOutput();
    }
    if (end.run.stopped) {
        Finish(queue, recording, StopVerdict(end.run, CleanUpOnce(recording)), Outcome::Stopped);
    } else if (!end.run.output) {
        Finish(queue, recording, RunnerFailureText(end.failure), Outcome::NotWritten);
    } else {
        RunVerdict verdict = VerdictOfRun(end.run, recording.run.before, after);
        Finish(queue, recording, verdict.text,
               verdict.kind == NoticeKind::Completion ? Outcome::Written : Outcome::NotWritten);
    }
}

int Count(const Queue& queue, Outcome outcome)
{
    int count = 0;
    for (const Recording& recording : queue.recordings)
        count += recording.outcome == outcome;
    return count;
}

// Of the tape images not written, those the user chose to do without: kept
// ones, and ones a stop left nothing of, or never started.
int LeftByChoice(const Queue& queue)
{
    int count = 0;
    for (const Recording& recording : queue.recordings)
        count += recording.outcome == Outcome::Kept || recording.outcome == Outcome::NotStarted ||
                 (recording.outcome == Outcome::Stopped && std::strcmp(recording.result, kStopped) == 0);
    return count;
}

// The window leaves the queue's look before the notice, as after a single
// run. The notice says what happened: a stop only if it ended a run or kept
// one from starting; information where every tape image is written or was
// left by the user's choice, as a single run's stop is.
void ShowSummaryAndNotice(const Queue& queue)
{
    int written = Count(queue, Outcome::Written);
    int stopped = Count(queue, Outcome::Stopped);
    int notStarted = Count(queue, Outcome::NotStarted);
    std::string summary = CountedText(
        kQueueSummary, {written, Count(queue, Outcome::NotWritten),
                        Count(queue, Outcome::Skipped) + Count(queue, Outcome::Kept), stopped,
                        notStarted});
    AppendLogText(summary.c_str());
    ShowQueueEnded();
    if (QuittingAfterRun())
        return;
    NoticeKind kind = written + LeftByChoice(queue) == Total(queue) ? NoticeKind::Completion
                                                                     : NoticeKind::Failure;
    if (stopped + notStarted > 0)
        ShowRequestNotice(CountedText(kQueueStopped, {written, Total(queue)}).c_str(), kind);
    else if (written == Total(queue))
        ShowRequestNotice(kDone, NoticeKind::Completion);
    else
        ShowRequestNotice(CountedText(kSomeImagesWritten, {written, Total(queue)}).c_str(), kind);
}

void RunQueue(Queue& queue)
{
    ReplaceLogText(BuildReportHead());
    ShowQueueStarted(Total(queue));
    ShowQueueProgress(queue.ended, Total(queue));
    // The window's messages after each step that costs it: a start, a step
    // of the pane, and a run's end, which comes back at once when one has
    // ended already.
    for (;;) {
        StartNext(queue);
        HandleWindowMessages();
        bool paneHasMore = ShowWhatHasEnded(queue);
        HandleWindowMessages();
        if (paneHasMore || MayStartMore(queue))
            continue;
        if (queue.running == 0)
            break;
        QueuedRunEnd end = WaitForQueuedConverter();
        if (end.entry < 0)
            break;
        EndRecording(queue, end);
        ShowQueueProgress(queue.ended, Total(queue));
    }
    // After a stop: what never started says so, and is no part of the
    // progress.
    for (Recording& recording : queue.recordings) {
        if (recording.outcome == Outcome::Pending) {
            recording.report += kNotStarted;
            recording.report += kParagraphBreak;
            recording.outcome = Outcome::NotStarted;
        }
    }
    while (ShowWhatHasEnded(queue))
        HandleWindowMessages();
    ShowSummaryAndNotice(queue);
}

}  // namespace

void QueueRequest(AppState& state, int selection)
{
    if (activeQueue)
        return;
    int row = (selection >= 0 && selection < kLoaderCount) ? selection : 0;
    Queue queue;
    queue.switchText = LoaderTable[row].switchText;
    queue.atOnce = std::max(ConvertersAtOnce(), 1);
    CheckRecordings(queue, state.queue);
    if (!AskAboutExistingImages(queue))
        return;
    state.loaderIndex = row;
    activeQueue = &queue;
    RunQueue(queue);
    activeQueue = nullptr;
}

bool QueueInProgress()
{
    return activeQueue != nullptr;
}

void StopQueue()
{
    if (!activeQueue || activeQueue->stopAsked)
        return;
    activeQueue->stopAsked = true;
    for (std::size_t i = 0; i < activeQueue->recordings.size(); ++i) {
        Recording& recording = activeQueue->recordings[i];
        if (recording.running)
            recording.cutShort = StopQueuedConverter(static_cast<int>(i));
    }
}

void WatchQueueDestinations()
{
    if (!activeQueue)
        return;
    for (Recording& recording : activeQueue->recordings)
        if (recording.running)
            NoteFirstFile(recording.run);
}

bool EndQueueForSessionEnd()
{
    if (!activeQueue)
        return false;
    StopQueue();
    AwaitStoppedConverters();
    // A converter that had ended by itself left a finished tape image.
    for (Recording& recording : activeQueue->recordings)
        if (recording.running && recording.cutShort)
            CleanUpOnce(recording);
    return true;
}
