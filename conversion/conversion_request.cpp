#include "conversion/conversion_request.h"

#include <cstring>

#include "conversion/loader_table.h"
#include "conversion/report.h"
#include "conversion/request_platform.h"
#include "runner/console_runner.h"

namespace {

constexpr std::size_t kPathMax = kPathSize - 1;

// Head, the four input lines and the command with its breaks, at their longest.
constexpr std::size_t kReportFixedPartMax =
    kReportHeadMax +
    (sizeof "Source : " - 1) + kPathMax + (sizeof kLineBreak - 1) +
    (sizeof "Destination : " - 1) + kPathMax + (sizeof kLineBreak - 1) +
    (sizeof "Switch : " - 1) + kLongestSwitch + (sizeof kLineBreak - 1) +
    (sizeof "tmp file : " - 1) + (kDerivedPathSize - 1) + (sizeof kParagraphBreak - 1) +
    (kCommandLineSize - 1) + (sizeof kParagraphBreak - 1);

// Large enough that a full capture always fits behind the rest: the
// converter's output is never cut by the report.
constexpr std::size_t kReportSize = kReportFixedPartMax + kCaptureLimit + 1;

// The first problem with the inputs, in the order the user should hear of
// them, or nullptr. A quotation mark would end the quoted argument early and
// let the rest of the path become arguments of its own; no Windows file name
// holds one.
const char* FindInputProblem(const char* source, const char* destination, FieldsExact exact)
{
    if (source[0] == '\0')
        return "Source file missing";
    if (destination[0] == '\0')
        return "Destination file missing";
    if (std::strlen(source) > kPathMax)
        return "Source path too long";
    if (std::strlen(destination) > kPathMax)
        return "Destination path too long";
    if (!exact.source)
        return kUnsupportedInSource;
    if (!exact.destination)
        return kUnsupportedInDestination;
    if (std::strchr(source, '"'))
        return "Quotation mark in source path";
    if (std::strchr(destination, '"'))
        return "Quotation mark in destination path";
    return nullptr;
}

// A converter that fails often says so only in its output and may return
// any exit code, so the destination itself tells whether a tape was made.
bool WasWritten(const FileStamp& before, const FileStamp& after)
{
    if (!after.exists)
        return false;
    return !before.exists || after.lastWrite != before.lastWrite || after.size != before.size;
}

// A destination that the stopped run made is a partial tape image and goes;
// one that was there before and was changed is left, as it is the user's.
// The notice that says which.
const char* CleanUpAfterStop(const char* destination, const FileStamp& before,
                             const FileStamp& after)
{
    if (!before.exists && after.exists && RemoveFile(destination))
        return "Conversion stopped";
    if (WasWritten(before, after))
        return "Conversion stopped; destination file incomplete";
    return "Conversion stopped";
}

template <std::size_t N>
void AppendLine(char (&report)[N], const char* label, const char* value, const char* lineEnd)
{
    AppendText(report, label);
    AppendText(report, value);
    AppendText(report, lineEnd);
}

}  // namespace

void ConversionRequest(AppState& state, const char* source, const char* destination,
                       int selection, FieldsExact exact)
{
    if (const char* problem = FindInputProblem(source, destination, exact)) {
        ShowRequestNotice(problem, NoticeKind::Failure);
        return;
    }

    // The list always has a row selected; anything else falls back to "none"
    // rather than indexing past the table.
    state.loaderIndex = (selection >= 0 && selection < kLoaderCount) ? selection : 0;
    const char* switchText = LoaderTable[state.loaderIndex].switchText;

    // Too big for the stack; one request at a time, rebuilt from the head each time.
    static char report[kReportSize];
    CopyText(report, BuildReportHead());
    AppendLine(report, "Source : ", source, kLineBreak);
    AppendLine(report, "Destination : ", destination, kLineBreak);
    AppendLine(report, "Switch : ", switchText, kLineBreak);
    AppendLine(report, "tmp file : ", state.tempFilePath, kParagraphBreak);

    char commandLine[kCommandLineSize];
    BuildCommandLine(switchText, source, destination, commandLine);
    AppendLine(report, "", commandLine, kParagraphBreak);

    // The pane shows the report so far at once; the output follows as it
    // arrives.
    ReplaceLogText(report);
    FileStamp before = StampFile(destination);
    ConsoleRun run = RunConverter(commandLine);
    if (!run.output) {
        // The runner has shown why; a second notice would only bury it. The
        // report goes without the output, part of which may have been shown.
        ReplaceLogText(report);
        return;
    }
    FileStamp after = StampFile(destination);
    AppendText(report, run.output);
    ReleaseConverterOutput(run.output);
    FinishLogText(report);

    // A stopped run ends with its own notice, whatever its exit code.
    if (run.stopped) {
        const char* notice = CleanUpAfterStop(destination, before, after);
        if (!QuittingAfterRun())
            ShowRequestNotice(notice, NoticeKind::Failure);
    } else if (WasWritten(before, after)) {
        ShowRequestNotice("Done!", NoticeKind::Completion);
    } else {
        ShowRequestNotice("Destination file not written", NoticeKind::Failure);
    }
}
