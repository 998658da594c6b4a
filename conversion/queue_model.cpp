// The queue's model: its recordings and their reports, the counts the
// summary and the notices give, and the rows the window shows
// (conversion/queue_model.h inside, conversion/queue_request.h outside).

#include "conversion/queue_model.h"

#include <algorithm>
#include <cstring>

#include "conversion/console_text.h"
#include "conversion/counted_text.h"
#include "conversion/queue_platform.h"
#include "conversion/queue_request.h"
#include "conversion/report.h"
#include "conversion/tape_image.h"
#include "conversion/user_texts.h"
#include "conversion/utf8_text.h"

// Holds the one queue and turns its state into the rows, counts and reports that are shown.
// LoadRows fills it with waiting recordings; AppendInputLines, Finish and Skip then build each
// report and set each outcome, and the row, count and report functions read these back. With
// "Every loader" the entries of `recordings` are tries and the user's recordings sit in `groups`,
// so a row, an entry and a group may bear different numbers and are mapped to one another here.
Queue queue;

int Total()
{
    return static_cast<int>(queue.recordings.size());
}

namespace {

// The temporary file's name that a picked source gives: its tape image's,
// with ".tmp" for ".cdt".
std::wstring TempFileFor(const std::wstring& recording)
{
    std::wstring image = TapeImageFor(recording, std::wstring());
    // The last four characters are cut unseen, so the name must end in a four-character extension;
    // with fewer characters the position wraps round and replace throws.
    return image.replace(image.size() - 4, 4, L".tmp");
}

// The converter's own text where it can receive the name (a try's tape
// image has a name of its own), else the name itself: never a look-alike
// that the code page would put in its place, which may be another file's.
void AppendName(std::string& report, const PathField& field, const std::wstring& name)
{
    if (field.form == AnsiForm::Exact)
        AppendAnsiAsUtf8(report, field.text, std::strlen(field.text));
    else
        report += Utf8(name);
}

int CountIn(const std::vector<const Recording*>& recordings, std::initializer_list<Outcome> outcomes)
{
    // Each recording adds 0 or 1, even if an outcome is listed twice.
    int count = 0;
    for (const Recording* recording : recordings)
        count += std::find(outcomes.begin(), outcomes.end(), recording->outcome) != outcomes.end();
    return count;
}

std::string Summary()
{
    // The five numbers cover every outcome but Waiting, so they add up to all results once none
    // waits: of five recordings, three written, one crashed and one kept give 3, 1, 1, 0, 0.
    return CountedText(kQueueSummary,
                       {Count({Outcome::Written}), Count({Outcome::NotWritten, Outcome::Crashed}),
                        Count({Outcome::Skipped, Outcome::Kept}), Count({Outcome::Stopped}),
                        Count({Outcome::NotStarted})});
}

// A tape image the converter wrote is "written", but one that holds no
// readable tape or fails its checks says so.
std::string WrittenState(const WrittenImage& image)
{
    // The gravest finding comes first and is the only one told; the summary means something only
    // for a readable image.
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
    // Must come before the outcome, which stays Waiting until Finish sets it: a running converter
    // would otherwise show as waiting.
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
        // Compared as text, since `result` is a std::string. Any other result of a stop is spelled
        // out behind the state.
        if (recording.result == kStopped)
            return kStateStopped;
        return std::string(kStateStopped) + ": " + recording.result;
    case Outcome::NotStarted:
        return kStateNotStarted;
    }
    return std::string();
}

bool RowsAreGroups()
{
    // Also true for a lone recording that got no tries, which thus still has a row to show its
    // state.
    return queue.everyLoader && !RowsAreTries();
}

// The entry a row shows: the tries in their ranking once it is known.
int EntryOfRow(int row)
{
    // `ranked` gives a LoaderTable row and `tries` turns that into an entry: with ranked[0] at 3,
    // the top row shows tries[3]. Until the group is settled, row and entry are the same number.
    if (RowsAreTries() && queue.groups[0].settled)
        return queue.groups[0].tries[queue.groups[0].ranked[row]];
    return row;
}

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
    // The row stands for several runs, so it names no entry; EntryReport answers -1 with nullptr.
    shown.entry = -1;
    for (int entry : group.tries)
        shown.running = shown.running || queue.recordings[entry].running;
    shown.finished = group.settled;
    // Between two tries, when none runs but some are still to come, the row goes back to waiting.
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

void Finish(Recording& recording, const char* result, Outcome outcome,
            const std::string& imageLine)
{
    // A queue's report gets the result line and then the image line. A single run's report leaves
    // the result out unless it was stopped, as FinishSingleRun shows it in a notice.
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
    // Progress and the window's bar follow this count, so an entry must be finished or skipped
    // once only.
    ++queue.ended;
}

void Skip(Recording& recording, const char* reason, Outcome outcome)
{
    recording.report += kSkippedLine;
    recording.report += reason;
    recording.report += kParagraphBreak;
    recording.result = reason;
    // No longer Waiting, so StartNextConverter passes over the entry.
    recording.outcome = outcome;
    ++queue.ended;
}

void LoadRows(const RecordingQueue& loaded)
{
    // Flags, counters and groups are reset too, so a caller sets `everyLoader` and `switchText`
    // after this call, as QueueRequest does. Pointers and references into the old queue's
    // recordings end here.
    queue = Queue();
    queue.recordings.resize(loaded.recordings.size());
    for (std::size_t i = 0; i < loaded.recordings.size(); ++i) {
        Recording& recording = queue.recordings[i];
        recording.sourceName = loaded.recordings[i];
        recording.imageName = TapeImageFor(recording.sourceName, loaded.imageFolder);
        recording.tempFile = Utf8(TempFileFor(recording.sourceName));
    }
}

int Count(std::initializer_list<Outcome> outcomes)
{
    // A recording tried with four loaders counts once here, but four times in CountRuns.
    return CountIn(Results(), outcomes);
}

int CountRuns(std::initializer_list<Outcome> outcomes)
{
    std::vector<const Recording*> runs;
    // Every entry counts, as in Total(), so FinishQueue can subtract this count from that total.
    for (const Recording& recording : queue.recordings)
        runs.push_back(&recording);
    return CountIn(runs, outcomes);
}

int LeftByChoice()
{
    int count = 0;
    for (const Recording* recording : Results())
        count += recording->outcome == Outcome::Kept || recording->outcome == Outcome::NotStarted ||
                 (recording->outcome == Outcome::Stopped && recording->result == kStopped);
    return count;
}

bool RowsAreTries()
{
    // The size is tested before groups[0] is touched.
    return queue.everyLoader && queue.groups.size() == 1 && !queue.groups[0].tries.empty();
}

void ShowEntryChanged(int entry)
{
    // In group rows many entries share one row, that of their group.
    ShowRowChanged(RowsAreGroups() ? queue.recordings[entry].group : entry);
}

std::vector<const Recording*> Results()
{
    // Pointers into the queue, good only until its vectors change.
    std::vector<const Recording*> results;
    if (queue.everyLoader)
        for (const Group& group : queue.groups)
            results.push_back(&group.recording);
    else
        for (const Recording& recording : queue.recordings)
            results.push_back(&recording);
    return results;
}

void LoadQueueModel(const RecordingQueue& loaded)
{
    // A load would replace the entries that running converters report back to by number in
    // QueuedConverterEnded.
    if (queue.inProgress)
        return;
    LoadRows(loaded);
    ShowQueueRowsChanged();
}

int QueueRows()
{
    return RowsAreGroups() ? static_cast<int>(queue.groups.size()) : Total();
}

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
    // The row is not checked: it must lie below QueueRows(). The reference lasts until the next
    // load.
    if (RowsAreGroups())
        return queue.groups[row].recording.report;
    return queue.recordings[EntryOfRow(row)].report;
}

const std::string* EntryReport(int entry)
{
    // Takes an entry, not a row, so the ranking does not change which report it gives.
    if (entry < 0 || entry >= Total())
        return nullptr;
    return &queue.recordings[entry].report;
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
        // Goes through the ranking, so that the number returned is a row as shown.
        const Recording& recording = queue.recordings[EntryOfRow(row)];
        if (recording.running || recording.outcome == Outcome::Waiting)
            return row;
    }
    return -1;
}

std::string WholeQueueReport()
{
    std::string report = BuildReportHead();
    // Follows the order of Results(), not the ranking; with "Every loader" these are the
    // recordings' reports, not the tries' own.
    for (const Recording* recording : Results())
        report += recording->report;
    // Before FinishQueue the counts are still partial, so a report taken midway has no summary.
    if (queue.finished && !queue.single)
        report += Summary();
    return report;
}
