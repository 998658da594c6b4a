#pragma once

// Inside the queue: the model of its recordings, each from the checks to its
// result line, and the one queue. Every part of the queue works on it (the
// checks, "Every loader" and the scheduler), all on the window's thread; the
// window sees it only through conversion/queue_request.h.

#include <initializer_list>
#include <string>
#include <vector>

#include "conversion/loader_trial.h"
#include "conversion/path_field.h"
#include "conversion/recording_queue.h"
#include "conversion/request_platform.h"
#include "conversion/run_verdict.h"
#include "runner/runner_notice.h"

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
    std::string tempFile;  // the tmp file line's name, in UTF-8
    RunInProgress run;  // its tape image before its converter started, and since
    bool running = false;
    bool cutShort = false;             // a stop ended its converter while it ran
    const char* stopNotice = nullptr;  // set by the stop's clean-up, done once
    Outcome outcome = Outcome::Waiting;
    bool wroteImage = false;  // and `image` holds what it holds
    WrittenImage image;
    std::string result;  // its result line or the reason it did not run
    std::string report;  // as far as it has got, in UTF-8: kept once, as shown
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
extern Queue queue;

int Total();

// The report's first lines: source, destination, switch and tmp file.
void AppendInputLines(Recording& recording, const char* switchText);

// The result line ends the report of a recording that was to run, below its
// output, as a single run's stop line does; a single run's report has only
// that stop line. The tape image line, if any, right under the result line,
// or in a single run's report under the output.
void Finish(Recording& recording, const char* result, Outcome outcome,
            const std::string& imageLine = std::string());

void Skip(Recording& recording, const char* reason, Outcome outcome = Outcome::Skipped);

// The loaded recordings as the queue's, each waiting.
void LoadRows(const RecordingQueue& loaded);

// The results the summary and the closing notice count: the recordings,
// also when their tries are the runs.
std::vector<const Recording*> Results();

int Count(std::initializer_list<Outcome> outcomes);

// The runs' own count, for the bar: with "Every loader", the tries.
int CountRuns(std::initializer_list<Outcome> outcomes);

// Of the tape images not written, those the user chose to do without: kept
// ones, and ones a stop left nothing of, or never started.
int LeftByChoice();

// "Every loader" shows each try as a row when it tries one recording, and
// each recording as a row when it tries several.
bool RowsAreTries();

// The row that shows a run's entry is drawn again.
void ShowEntryChanged(int entry);
