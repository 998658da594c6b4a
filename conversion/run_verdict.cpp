#include "conversion/run_verdict.h"

#include <cstring>
#include <string>

#include "conversion/user_texts.h"

// A quotation mark would end the quoted argument early and let the rest of
// the path become arguments of its own; no Windows file name holds one. A
// converter that overwrites its own source destroys the recording the user
// wanted converted.
InputProblem FindInputProblem(const PathField& source, const PathField& destination)
{
    if (source.form == AnsiForm::Exact && source.text[0] == '\0')
        return {kSourceMissing, FieldToFix::Source};
    if (destination.form == AnsiForm::Exact && destination.text[0] == '\0')
        return {kDestinationMissing, FieldToFix::Destination};
    if (source.form == AnsiForm::TooLong)
        return {kSourceTooLong, FieldToFix::Source};
    if (destination.form == AnsiForm::TooLong)
        return {kDestinationTooLong, FieldToFix::Destination};
    if (source.form == AnsiForm::Unsupported)
        return {kUnsupportedInSource, FieldToFix::Source};
    if (destination.form == AnsiForm::Unsupported)
        return {kUnsupportedInDestination, FieldToFix::Destination};
    if (std::strchr(source.text, '"'))
        return {kQuotationMarkInSource, FieldToFix::Source};
    if (std::strchr(destination.text, '"'))
        return {kQuotationMarkInDestination, FieldToFix::Destination};
    if (SameExistingFile(source.text, destination.text))
        return {kSameFile, FieldToFix::Destination};
    return {nullptr, FieldToFix::None};
}

namespace {

// Whether the run made the file or changed the one that was there; what
// could not be looked at before the run may have been anything.
bool Touched(const FileStamp& before, const FileStamp& after)
{
    if (after.look != FileLook::File)
        return false;
    return before.look != FileLook::File || after.lastWrite != before.lastWrite ||
           after.size != before.size;
}

// A converter that fails often says so only in its output and may return
// any exit code, so the destination itself tells whether a tape was made.
// An empty file is none, whether the run made it or emptied an older one.
bool WasWritten(const FileStamp& before, const FileStamp& after)
{
    return Touched(before, after) && after.size != 0;
}

}  // namespace

// A destination that the stopped run made is a partial tape image and goes:
// the file first seen at the name during the run, or, made at its very end
// before any look, the one there now. One that was there before, or may
// have been, changed or emptied or not, is left, as it is the user's; so is
// a file put in place of the run's or made anew at the name, and one whose
// identity the file system does not tell, rather than guess. The notice that
// says which.
const char* CleanUpAfterStop(const RunInProgress& run, const FileStamp& after)
{
    const FileStamp& made = run.firstSeen.look == FileLook::File ? run.firstSeen : after;
    if (run.before.look == FileLook::Absent && after.look == FileLook::File &&
        IdentityKnown(made) && RemoveRunsFile(run, made))
        return kStopped;
    if (Touched(run.before, after))
        return kStoppedIncomplete;
    return kStopped;
}

const char* StopVerdict(const RunResult& run, const char* cleanedUp)
{
    return run.notEnded ? kStoppedNotEnded : cleanedUp;
}

RunVerdict VerdictOfRun(const RunResult& run, const FileStamp& before, const FileStamp& after)
{
    bool written = WasWritten(before, after);
    if (IsCrashExitCode(run.exitCode))
        return {written ? kCrashedWritten : kCrashedNotWritten, NoticeKind::Failure, written};
    if (written)
        return {kDone, NoticeKind::Completion, true};
    return {kNotWritten, NoticeKind::Failure, false};
}

// One line under the run's last, as a stop's notice is.
std::string ReadWrittenImage(const char* destination, WrittenImage& image)
{
    image = WrittenImage();
    image.readable = SummariseTapeImage(destination, image.summary);
    std::string line = "\r\n";
    if (image.readable)
        return line + TapeImageLine(image.summary);
    return line + kTapeImageLine + kTapeImageUnreadable;
}

bool IsCrashExitCode(unsigned long exitCode)
{
    // The system's codes for an unhandled exception are 0xC000xxxx; of them
    // 0xC000013A is an end by Ctrl+C or a closed console, no crash. A
    // breakpoint left in, a misaligned access that nothing handled, and a C++
    // exception of Microsoft's compiler that nothing caught end a program
    // with their own codes. Other codes are not read: old converters return
    // meaningless ones, -1 too.
    switch (exitCode) {
    case 0x80000002UL:  // EXCEPTION_DATATYPE_MISALIGNMENT
    case 0x80000003UL:  // EXCEPTION_BREAKPOINT
    case 0xE06D7363UL:  // "msc" in its low three bytes
        return true;
    default:
        return (exitCode & 0xFFFF0000UL) == 0xC0000000UL && exitCode != 0xC000013AUL;
    }
}

void NoteFirstFile(RunInProgress& run)
{
    if (run.before.look != FileLook::Absent || run.firstSeen.look == FileLook::File)
        return;
    FileStamp now = StampFile(run.destination);
    if (now.look == FileLook::File)
        run.firstSeen = now;
}

RunInProgress BeginRun(const char* destination)
{
    RunInProgress run;
    run.destination = destination;
    run.watch = WatchName(destination);
    run.before = StampFile(destination);
    if (run.before.look != FileLook::Absent)
        EndRun(run);
    return run;
}

void EndRun(RunInProgress& run)
{
    if (run.watch != kNoWatch)
        EndNameWatch(run.watch);
    run.watch = kNoWatch;
}

bool RemoveRunsFile(const RunInProgress& run, const FileStamp& made)
{
    return !NameLeftSince(run.watch) && RemoveStampedFile(run.destination, made);
}
