#pragma once

// The rules one converter run is judged by, whether it is Go's single run or
// one of a queue's: the checks before it starts, what it left, the clean-up
// after a stop.

#include <string>

#include "conversion/path_field.h"
#include "conversion/request_platform.h"
#include "runner/console_runner.h"

// The field a refusal names, so that the user can mend it at once.
enum class FieldToFix { None, Source, Destination };

struct InputProblem {
    const char* notice;  // nullptr: none
    FieldToFix field;
};

// The first problem with the inputs, in the order the user should hear of
// them, and the field it lies in.
InputProblem FindInputProblem(const PathField& source, const PathField& destination);

// What a run that ended by itself left, in the words of its notice: a
// Completion for "Done!" alone.
struct RunVerdict {
    const char* text;
    NoticeKind kind;
    bool wroteImage;  // the run wrote its tape image: "Done!", or a crash after writing
};
RunVerdict VerdictOfRun(const RunResult& run, const FileStamp& before, const FileStamp& after);

// What the tape image a run wrote holds, read once its converter has ended.
struct WrittenImage {
    bool readable = false;  // the file could be read at all
    TapeImageSummary summary;
};

// Reads the tape image a run wrote at `destination` into `image`, and gives
// the report's line about it with the line break before it: " Tape image: "
// and what TapeImageLine says, or that the file could not be read.
std::string ReadWrittenImage(const char* destination, WrittenImage& image);

// A run in progress, what the stop's clean-up needs of it, also when the
// session ends during the run.
struct RunInProgress {
    const char* destination = nullptr;
    FileStamp before;
    // The first file seen at the destination's name during the run, where
    // nothing was before it: the run's own.
    FileStamp firstSeen;
    // The destination's name watched since before `before`, where nothing
    // was there: once it has left, nothing at it is the run's.
    int watch = kNoWatch;
};

// A run about to start at `destination`: its name watched first, then what
// is there stamped, so that nothing can leave the name unseen between the
// two. Only a name where nothing was keeps its watch: a run deletes no file
// that was there before it.
RunInProgress BeginRun(const char* destination);

// The run's file has been dealt with: the watch of its name ends.
void EndRun(RunInProgress& run);

// Deletes the file the run made at its destination, `made`, if it is still
// there: never once the name has left since the run began.
bool RemoveRunsFile(const RunInProgress& run, const FileStamp& made);

// Where nothing was at the destination's name before the run, notes the
// first file seen there: the run's own, the one file a stop may delete.
void NoteFirstFile(RunInProgress& run);

// After a stop: deletes a destination that the run made, and gives the
// notice that says what became of it.
const char* CleanUpAfterStop(const RunInProgress& run, const FileStamp& after);

// What a stopped run's notice says, given what its clean-up said: a
// converter that could not be ended is said to be so above all.
const char* StopVerdict(const RunResult& run, const char* cleanedUp);

// Whether a converter's exit code says it ended by an unhandled exception.
bool IsCrashExitCode(unsigned long exitCode);
