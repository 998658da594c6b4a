// "Every loader": a recording's tries, their ranking once all have ended,
// the best put in place of its tape image and the rest deleted
// (conversion/every_loader.h).

#include "conversion/every_loader.h"

#include <string>
#include <utility>
#include <vector>

#include "conversion/loader_table.h"
#include "conversion/loader_trial.h"
#include "conversion/queue_checks.h"
#include "conversion/queue_platform.h"
#include "conversion/report.h"
#include "conversion/request_platform.h"
#include "conversion/run_verdict.h"
#include "conversion/text_area.h"
#include "conversion/user_texts.h"

namespace {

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
    EndRun(group.recording.run);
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

}  // namespace

void RemoveTryImage(const Recording& attempt)
{
    if (attempt.outcome == Outcome::Stopped)
        return;  // its stop's clean-up has done it
    const FileStamp& made =
        attempt.run.firstSeen.look == FileLook::File ? attempt.run.firstSeen : attempt.left;
    if (made.look == FileLook::File)
        RemoveRunsFile(attempt.run, made);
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
            // The try's own name, which the converter receives; empty for a
            // try skipped for want of one.
            CopyText(attempt.destination.text, name.path.c_str());
            attempt.destination.form = AnsiForm::Exact;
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
