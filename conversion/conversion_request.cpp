#include "conversion/conversion_request.h"

#include <cstring>
#include <string>

#include "conversion/command_line.h"
#include "conversion/console_text.h"
#include "conversion/loader_table.h"
#include "conversion/report.h"
#include "conversion/request_platform.h"
#include "conversion/user_texts.h"
#include "runner/console_runner.h"

namespace {

constexpr std::size_t kPathMax = kPathSize - 1;

// Head, the four input lines and the command with its breaks, at their longest.
constexpr std::size_t kReportFixedPartMax =
    kReportHeadMax +
    (sizeof kSourceLine - 1) + kPathMax + (sizeof kLineBreak - 1) +
    (sizeof kDestinationLine - 1) + kPathMax + (sizeof kLineBreak - 1) +
    (sizeof kSwitchLine - 1) + kLongestSwitch + (sizeof kLineBreak - 1) +
    (sizeof kTmpFileLine - 1) + (kDerivedPathSize - 1) + (sizeof kParagraphBreak - 1) +
    (kCommandLineSize - 1) + (sizeof kParagraphBreak - 1);

// The tape image line a run that wrote its image ends with, at its longest.
constexpr std::size_t kImageLineMax = (sizeof kLineBreak - 1) + kTapeImageLineMax;

// The line a stopped run's report ends with, at its longest.
constexpr std::size_t kStopLineMax = (sizeof kLineBreak - 1) + (sizeof kStoppedNotEnded - 1);
static_assert(sizeof kStoppedNotEnded >= sizeof kStoppedIncomplete &&
                  sizeof kStoppedNotEnded >= sizeof kStopped,
              "the longest stop notice");

// Large enough that a full capture always fits behind the rest: the
// converter's output is never cut by the report.
constexpr std::size_t kReportSize = kReportFixedPartMax + kCaptureLimit + kStopLineMax + kImageLineMax + 1;

// The run in progress; no destination when none runs.
RunInProgress runInProgress;

}  // namespace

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
// a file put in place of the run's, and one whose identity the file system
// does not tell, rather than guess. The notice that says which.
const char* CleanUpAfterStop(const RunInProgress& run, const FileStamp& after)
{
    const FileStamp& made = run.firstSeen.look == FileLook::File ? run.firstSeen : after;
    if (run.before.look == FileLook::Absent && after.look == FileLook::File &&
        IdentityKnown(made) && RemoveStampedFile(run.destination, made))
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

namespace {

// The output as the pane showed it while it came, each line in its last
// state; a zero byte ends it.
void AppendOutput(char (&report)[kReportSize], const char* output)
{
    ConsoleText shown(report, sizeof report, AnsiIsUtf8());
    shown.Take(output, std::strlen(output));
    shown.End();
}

template <std::size_t N>
void AppendLine(char (&report)[N], const char* label, const char* value, const char* lineEnd)
{
    AppendText(report, label);
    AppendText(report, value);
    AppendText(report, lineEnd);
}

// A run that ended by itself: its report ends with what the tape image it
// wrote holds, then the notice says what it left for the user to trust. A
// user who chose to quit hears nothing, also of a converter that had ended
// by itself before it could be stopped.
void FinishEndedRun(char (&report)[kReportSize], const RunResult& run, const FileStamp& before,
                    const char* destination, const FileStamp& after)
{
    RunVerdict verdict = VerdictOfRun(run, before, after);
    if (verdict.wroteImage) {
        WrittenImage image;
        AppendText(report, ReadWrittenImage(destination, image).c_str());
    }
    FinishLogText(report);
    if (!QuittingAfterRun())
        ShowRequestNotice(verdict.text, verdict.kind);
}

// A stopped run is cleaned up and ends with its own notice, whatever its
// exit code, and with none when the user stopped it to quit. The report
// keeps what the notice says once the notice has gone. A stop that left
// nothing behind is what the user asked for, no failure; a tape image left
// incomplete is one they must know of, and a converter that could not be
// ended above all.
void FinishStoppedRun(char (&report)[kReportSize], const RunResult& run,
                      const RunInProgress& ended, const FileStamp& after)
{
    const char* notice = StopVerdict(run, CleanUpAfterStop(ended, after));
    AppendLine(report, kLineBreak, notice, "");
    FinishLogText(report);
    if (!QuittingAfterRun())
        ShowRequestNotice(notice, notice == kStopped ? NoticeKind::Completion : NoticeKind::Failure);
}

}  // namespace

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

FieldToFix ConversionRequest(AppState& state, const PathField& sourceField,
                             const PathField& destinationField, int selection)
{
    InputProblem problem = FindInputProblem(sourceField, destinationField);
    if (problem.notice) {
        ShowRequestNotice(problem.notice, NoticeKind::Failure);
        return problem.field;
    }

    // The list always has a row selected; anything else falls back to "none"
    // rather than indexing past the table.
    state.loaderIndex = (selection >= 0 && selection < kLoaderCount) ? selection : 0;
    const char* switchText = LoaderTable[state.loaderIndex].switchText;
    const char* source = sourceField.text;
    const char* destination = destinationField.text;

    // Too big for the stack; one request at a time, rebuilt from the head each time.
    static char report[kReportSize];
    CopyText(report, BuildReportHead());
    AppendLine(report, kSourceLine, source, kLineBreak);
    AppendLine(report, kDestinationLine, destination, kLineBreak);
    AppendLine(report, kSwitchLine, switchText, kLineBreak);
    AppendLine(report, kTmpFileLine, state.tempFilePath, kParagraphBreak);

    char commandLine[kCommandLineSize];
    BuildCommandLine(switchText, source, destination, commandLine);
    AppendLine(report, "", commandLine, kParagraphBreak);

    // The pane shows the report so far at once; the output follows as it
    // arrives.
    ReplaceLogText(report);
    runInProgress = {destination, StampFile(destination), {}};
    RunResult run = RunConverter(commandLine);
    const RunInProgress ended = runInProgress;
    runInProgress = {};
    if (!run.output) {
        // The runner has shown why; a second notice would only bury it. The
        // report goes without the output, part of which may have been shown.
        // A run stopped after that is cleaned up as any stopped run is.
        ReplaceLogText(report);
        if (run.stopped)
            FinishStoppedRun(report, run, ended, StampFile(destination));
        return FieldToFix::None;
    }
    FileStamp after = StampFile(destination);
    AppendOutput(report, run.output);
    ReleaseConverterOutput(run.output);
    if (run.stopped) {
        FinishStoppedRun(report, run, ended, after);
        return FieldToFix::None;
    }
    FinishEndedRun(report, run, ended.before, destination, after);
    return FieldToFix::None;
}

void NoteFirstFile(RunInProgress& run)
{
    if (run.before.look != FileLook::Absent || run.firstSeen.look == FileLook::File)
        return;
    FileStamp now = StampFile(run.destination);
    if (now.look == FileLook::File)
        run.firstSeen = now;
}

void WatchDestination()
{
    if (runInProgress.destination)
        NoteFirstFile(runInProgress);
}

bool EndRunForSessionEnd()
{
    if (!runInProgress.destination || !StopConverter())
        return false;
    CleanUpAfterStop(runInProgress, StampFile(runInProgress.destination));
    return true;
}
