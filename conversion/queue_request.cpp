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
#include "conversion/loader_trial.h"
#include "conversion/queue_platform.h"
#include "conversion/recording_queue.h"
#include "conversion/report.h"
#include "conversion/request_platform.h"
#include "conversion/run_verdict.h"
#include "conversion/tape_image.h"
#include "conversion/user_texts.h"

namespace {

// Kept: skipped as the user chose to keep its tape image.
enum class Outcome { Waiting, Written, NotWritten, Crashed, Skipped, Kept, Stopped, NotStarted };

// One recording of the queue, from the checks to its result line; or, with
// "Every loader", one try of a recording with one loader.
struct Recording {
    const char* switchText = "";
    int group = -1;      // a try's recording in `groups`; -1 for no try
    int loaderRow = 0;   // a try's LoaderTable row
    FileStamp left;      // its tape image as its converter left it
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

// A recording tried with every loader: its tries, by LoaderTable row, and
// once all have ended the ranking, the winner in place of its tape image and
// every other try's image gone. `recording` holds the user's names, the
// whole report and the result.
struct Group {
    Recording recording;
    std::vector<int> tries;  // entries of `recordings`, by LoaderTable row
    int ended = 0;           // tries ended, skipped or never started
    bool settled = false;
    std::vector<int> ranked;  // LoaderTable rows, the best first, once settled
    int winner = kNoWinner;
};

struct Queue {
    std::vector<Recording> recordings;  // with "Every loader", the tries
    bool everyLoader = false;
    std::vector<Group> groups;          // with "Every loader", the recordings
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
    report += field.form == AnsiForm::Exact ? std::string(field.text) : ShownName(name);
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

void Skip(Recording& recording, const char* reason, Outcome outcome = Outcome::Skipped)
{
    recording.report += kSkippedLine;
    recording.report += reason;
    recording.report += kParagraphBreak;
    recording.result = reason;
    recording.outcome = outcome;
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
        recording.tempFile = ShownName(TempFileFor(recording.sourceName));
    }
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
void CheckRecordings()
{
    std::unordered_set<std::wstring> images;
    std::unordered_map<std::wstring, std::wstring> folderKeys;
    for (Recording& recording : queue.recordings) {
        recording.source = ConverterName(recording.sourceName);
        recording.destination = ConverterName(recording.imageName);
        recording.switchText = queue.switchText;
        AppendInputLines(recording, queue.switchText);
        const char* problem = FindInputProblem(recording.source, recording.destination).notice;
        if (!problem)
            problem = SourceProblem(recording);
        if (problem)
            Skip(recording, problem);
        else if (!images.insert(ImageKey(folderKeys, recording.imageName)).second)
            Skip(recording, kSameImageAsEarlier);
    }
}

// The question names the first few tape images, then says how many more.
constexpr int kImagesNamed = 5;

std::string ReplaceQuestion(int existing)
{
    std::vector<const char*> names;
    for (const Recording& recording : queue.recordings)
        if (recording.outcome == Outcome::Waiting && recording.run.before.look != FileLook::Absent)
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
    switch (AskToReplace(ReplaceQuestion(existing).c_str())) {
    case ReplaceAnswer::Yes:
        return true;
    case ReplaceAnswer::Cancel:
        return false;
    case ReplaceAnswer::No:
        break;
    }
    for (Recording& recording : queue.recordings)
        if (recording.outcome == Outcome::Waiting && recording.run.before.look != FileLook::Absent)
            Skip(recording, kImageExistsKept, Outcome::Kept);
    return true;
}

// A single run's bar moves on its own and its title stays.
void ShowProgress()
{
    if (!queue.single)
        ShowQueueProgress(queue.ended, Total());
}

// Each tape image is looked at again as its converter is about to start:
// one there now that was not at Go, or a file other than the one the user
// agreed to replace, is another program's and never replaced. A file whose
// identity is unknown is the one agreed to while it is as it was.
bool StillAsAtGo(const Recording& recording)
{
    const FileStamp& atGo = recording.run.before;
    FileStamp now = StampFile(recording.destination.text);
    bool asAtGo = now.look == FileLook::Absent || atGo.look == FileLook::Other;
    if (atGo.look == FileLook::File && now.look == FileLook::File)
        asAtGo = IdentityKnown(atGo) ? SameFile(atGo, now)
                                     : now.creation == atGo.creation &&
                                           now.lastWrite == atGo.lastWrite && now.size == atGo.size;
    return asAtGo;
}

// A single run starts at Go. A try writes under a name of its own, looked
// at as it starts; its recording's tape image is looked at as the best try
// is put in place.
bool ImageAsAtGo(int entry)
{
    Recording& recording = queue.recordings[entry];
    if (queue.single || recording.group >= 0 || StillAsAtGo(recording))
        return true;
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

std::vector<const Recording*> Results();

int CountIn(const std::vector<const Recording*>& recordings, std::initializer_list<Outcome> outcomes)
{
    int count = 0;
    for (const Recording* recording : recordings)
        count += std::find(outcomes.begin(), outcomes.end(), recording->outcome) != outcomes.end();
    return count;
}

int Count(std::initializer_list<Outcome> outcomes)
{
    return CountIn(Results(), outcomes);
}

// The runs' own count, for the bar: with "Every loader", the tries.
int CountRuns(std::initializer_list<Outcome> outcomes)
{
    std::vector<const Recording*> runs;
    for (const Recording& recording : queue.recordings)
        runs.push_back(&recording);
    return CountIn(runs, outcomes);
}

std::string Summary()
{
    return CountedText(kQueueSummary,
                       {Count({Outcome::Written}), Count({Outcome::NotWritten, Outcome::Crashed}),
                        Count({Outcome::Skipped, Outcome::Kept}), Count({Outcome::Stopped}),
                        Count({Outcome::NotStarted})});
}

// Of the tape images not written, those the user chose to do without: kept
// ones, and ones a stop left nothing of, or never started.
int LeftByChoice()
{
    int count = 0;
    for (const Recording* recording : Results())
        count += recording->outcome == Outcome::Kept || recording->outcome == Outcome::NotStarted ||
                 (recording->outcome == Outcome::Stopped && recording->result == kStopped);
    return count;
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
    case Outcome::Kept:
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

// A single run asks before it replaces what its destination names, as a
// queue does, but not again for a name the user agreed to in the save picker.
bool MayReplaceDestination(const AppState& state, const PathField& destination)
{
    if (state.replaceAgreed || StampFile(destination.text).look == FileLook::Absent)
        return true;
    std::string question = std::string(destination.text) + kOneImageExists;
    return UserAgreesToReplace(question.c_str());
}

// "Every loader" shows each try as a row when it tries one recording, and
// each recording as a row when it tries several.
bool RowsAreTries()
{
    return queue.everyLoader && queue.groups.size() == 1 && !queue.groups[0].tries.empty();
}

bool RowsAreGroups()
{
    return queue.everyLoader && !RowsAreTries();
}

// The entry a row shows: the tries in their ranking once it is known.
int EntryOfRow(int row)
{
    if (RowsAreTries() && queue.groups[0].settled)
        return queue.groups[0].tries[queue.groups[0].ranked[row]];
    return row;
}

void ShowEntryChanged(int entry)
{
    ShowRowChanged(RowsAreGroups() ? queue.recordings[entry].group : entry);
}

// What a try made and nobody replaced goes, as after a stop: only the file
// first seen at its name, or left there at its end.
void RemoveTryImage(const Recording& attempt)
{
    if (attempt.outcome == Outcome::Stopped)
        return;  // its stop's clean-up has done it
    const FileStamp& made =
        attempt.run.firstSeen.look == FileLook::File ? attempt.run.firstSeen : attempt.left;
    if (made.look == FileLook::File)
        RemoveRunsFile(attempt.run, made);
}

// The recording's report: each try's that has ended, in the table's order.
void GatherTryReports(Group& group)
{
    group.recording.report.clear();
    for (int entry : group.tries) {
        const Recording& attempt = queue.recordings[entry];
        if (!attempt.running && attempt.outcome != Outcome::Waiting)
            group.recording.report += attempt.report;
    }
}

// The recording's last line, below its tries' reports.
void SettleResult(Recording& recording, const std::string& result, Outcome outcome,
                  const std::string& imageLine = std::string())
{
    recording.report += result;
    recording.report += imageLine;
    recording.report += kParagraphBreak;
    recording.result = result;
    recording.outcome = outcome;
}

// All tries have ended: the best readable image becomes the tape image
// under the name the user gave, and every other try's image goes. After a
// stop none is kept: not every loader was tried; nor where a file other
// than the one agreed to came to that name since Go.
void SettleGroup(Group& group)
{
    LoaderTries tries;
    for (int row = 0; row < kLoaderCount; ++row) {
        const Recording& attempt = queue.recordings[group.tries[row]];
        tries[row].wroteImage = attempt.outcome == Outcome::Written;
        tries[row].image = attempt.image.summary;
    }
    LoaderRanking ranking = RankLoaderTries(tries);
    group.ranked = ranking.order;
    group.winner = queue.stopAsked ? kNoWinner : ranking.winner;
    bool appeared = group.winner != kNoWinner && !StillAsAtGo(group.recording);
    if (appeared)
        group.winner = kNoWinner;
    group.settled = true;
    for (int row = 0; row < kLoaderCount; ++row)
        if (row != group.winner)
            RemoveTryImage(queue.recordings[group.tries[row]]);
    for (int entry : group.tries)
        EndRun(queue.recordings[entry].run);
    Recording& recording = group.recording;
    GatherTryReports(group);
    if (queue.stopAsked) {
        SettleResult(recording, kStopped, Outcome::Stopped);
        return;
    }
    if (appeared) {
        SettleResult(recording, kImageAppearedAfterGo, Outcome::Skipped);
        return;
    }
    if (group.winner == kNoWinner) {
        SettleResult(recording, kNoReadableImage, Outcome::NotWritten);
        return;
    }
    const Recording& best = queue.recordings[group.tries[group.winner]];
    if (!PutFileInPlace(best.destination.text, recording.destination.text)) {
        SettleResult(recording, kBestNotPutInPlace + std::string(best.destination.text),
                     Outcome::NotWritten);
        return;
    }
    recording.wroteImage = true;
    std::string imageLine = ReadWrittenImage(recording.destination.text, recording.image);
    SettleResult(recording, BestLoaderNotice(group.winner), Outcome::Written, imageLine);
}

void TryEnded(int groupIndex)
{
    Group& group = queue.groups[groupIndex];
    ++group.ended;
    if (group.ended == static_cast<int>(group.tries.size()))
        SettleGroup(group);
    else
        GatherTryReports(group);
    if (RowsAreTries() && group.settled)
        ShowEveryRowChanged();
}

// Each checked recording becomes one try per loader, each writing a tape
// image of its own beside the recording's, under a name nothing stands at.
// A recording that was skipped has no tries.
void ExpandIntoTries()
{
    std::vector<Recording> recordings = std::move(queue.recordings);
    queue.recordings.clear();
    queue.ended = 0;
    for (Recording& recording : recordings) {
        int groupIndex = static_cast<int>(queue.groups.size());
        queue.groups.push_back(Group());
        Group& group = queue.groups.back();
        group.recording = recording;
        if (recording.outcome != Outcome::Waiting) {
            group.settled = true;
            continue;
        }
        for (int row = 0; row < kLoaderCount; ++row) {
            Recording attempt;
            attempt.switchText = LoaderTable[row].switchText;
            attempt.group = groupIndex;
            attempt.loaderRow = row;
            attempt.sourceName = recording.sourceName;
            attempt.imageName = recording.imageName;
            attempt.source = recording.source;
            attempt.tempFile = recording.tempFile;
            TryImageName name = TryImageNameFor(recording.destination.text, row);
            CopyText(attempt.destination.text, name.path.c_str());
            AppendInputLines(attempt, attempt.switchText);
            group.tries.push_back(static_cast<int>(queue.recordings.size()));
            if (name.naming != TryNaming::Named) {
                Skip(attempt, TrySkippedReason(name.naming));
                ++group.ended;
            }
            queue.recordings.push_back(attempt);
        }
        if (group.ended == kLoaderCount)
            SettleGroup(group);
    }
}

// The results the summary and the closing notice count: the recordings,
// also when their tries are the runs.
std::vector<const Recording*> Results()
{
    std::vector<const Recording*> results;
    if (queue.everyLoader)
        for (const Group& group : queue.groups)
            results.push_back(&group.recording);
    else
        for (const Recording& recording : queue.recordings)
            results.push_back(&recording);
    return results;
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
    recording.tempFile = state.tempFilePath;
    recording.switchText = queue.switchText;
    AppendInputLines(recording, queue.switchText);
    if (everyLoader) {
        recording.run.before = StampFile(destination.text);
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
        recording.report += commandLine;
        recording.report += kParagraphBreak;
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
            break;
        }
        recording.running = true;
        ++queue.running;
        if (queue.single)
            ShowSingleRunStarted();
        ShowEntryChanged(entry);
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

int QueueRows()
{
    return RowsAreGroups() ? static_cast<int>(queue.groups.size()) : Total();
}

namespace {

// What a written image holds, in the list's four columns; empty for none.
void ShowImageColumns(const Recording& recording, QueueRow& shown)
{
    if (!recording.wroteImage || !recording.image.readable)
        return;
    shown.blocks = TapeBlocksColumn(recording.image.summary);
    shown.data = TapeDataColumn(recording.image.summary);
    shown.length = TapeLengthColumn(recording.image.summary);
    shown.checks = TapeChecksColumn(recording.image.summary);
}

// A recording tried with every loader: converting while any try runs, its
// result once all have ended, the winning loader named.
QueueRow GroupRow(const Group& group)
{
    const Recording& recording = group.recording;
    QueueRow shown;
    shown.recording = recording.sourceName;
    shown.image = recording.imageName;
    shown.entry = -1;
    for (int entry : group.tries)
        shown.running = shown.running || queue.recordings[entry].running;
    shown.finished = group.settled;
    if (shown.running)
        shown.state = kStateConverting;
    else if (!group.settled)
        shown.state = kStateWaiting;
    else if (recording.outcome == Outcome::Written)
        shown.state = WrittenState(recording.image) + kStateByLoader + TryRowText(group.winner, false);
    else
        shown.state = StateOf(recording);
    ShowImageColumns(recording, shown);
    return shown;
}

}  // namespace

QueueRow QueueRowAt(int row)
{
    if (RowsAreGroups())
        return GroupRow(queue.groups[row]);
    int entry = EntryOfRow(row);
    const Recording& recording = queue.recordings[entry];
    QueueRow shown;
    shown.entry = entry;
    if (recording.group >= 0)
        shown.loader = TryRowText(recording.loaderRow,
                                  recording.loaderRow == queue.groups[recording.group].winner);
    shown.recording = recording.sourceName;
    shown.image = recording.imageName;
    shown.state = StateOf(recording);
    shown.running = recording.running;
    shown.finished = !recording.running && recording.outcome != Outcome::Waiting;
    shown.outputLost = recording.runnerFailed;
    ShowImageColumns(recording, shown);
    return shown;
}

const std::string& RecordingReport(int row)
{
    if (RowsAreGroups())
        return queue.groups[row].recording.report;
    return queue.recordings[EntryOfRow(row)].report;
}

int FirstUnfinishedRow()
{
    if (RowsAreGroups()) {
        for (int row = 0; row < QueueRows(); ++row)
            if (!queue.groups[row].settled)
                return row;
        return -1;
    }
    for (int row = 0; row < Total(); ++row) {
        const Recording& recording = queue.recordings[EntryOfRow(row)];
        if (recording.running || recording.outcome == Outcome::Waiting)
            return row;
    }
    return -1;
}

std::string WholeQueueReport()
{
    std::string report = BuildReportHead();
    for (const Recording* recording : Results())
        report += recording->report;
    if (queue.finished && !queue.single)
        report += Summary();
    return report;
}
