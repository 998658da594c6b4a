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

struct InputProblem {
    const char* notice;  // nullptr: none
    FieldToFix field;
};

// The first problem with the inputs, in the order the user should hear of
// them, and the field it lies in. A quotation mark would end the quoted
// argument early and let the rest of the path become arguments of its own;
// no Windows file name holds one.
InputProblem FindInputProblem(const char* source, const char* destination, FieldsExact exact)
{
    if (source[0] == '\0')
        return {"Source file missing", FieldToFix::Source};
    if (destination[0] == '\0')
        return {"Destination file missing", FieldToFix::Destination};
    if (std::strlen(source) > kPathMax)
        return {"Source path too long", FieldToFix::Source};
    if (std::strlen(destination) > kPathMax)
        return {"Destination path too long", FieldToFix::Destination};
    if (!exact.source)
        return {kUnsupportedInSource, FieldToFix::Source};
    if (!exact.destination)
        return {kUnsupportedInDestination, FieldToFix::Destination};
    if (std::strchr(source, '"'))
        return {"Quotation mark in source path", FieldToFix::Source};
    if (std::strchr(destination, '"'))
        return {"Quotation mark in destination path", FieldToFix::Destination};
    return {nullptr, FieldToFix::None};
}

// A converter that fails often says so only in its output and may return
// any exit code, so the destination itself tells whether a tape was made.
bool WasWritten(const FileStamp& before, const FileStamp& after)
{
    if (!after.exists)
        return false;
    return !before.exists || after.lastWrite != before.lastWrite || after.size != before.size;
}

template <std::size_t N>
void AppendLine(char (&report)[N], const char* label, const char* value, const char* lineEnd)
{
    AppendText(report, label);
    AppendText(report, value);
    AppendText(report, lineEnd);
}

}  // namespace

FieldToFix ConversionRequest(AppState& state, const char* source, const char* destination,
                             int selection, FieldsExact exact)
{
    InputProblem problem = FindInputProblem(source, destination, exact);
    if (problem.notice) {
        ShowRequestNotice(problem.notice, NoticeKind::Failure);
        return problem.field;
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

    FileStamp before = StampFile(destination);
    char* output = RunConverter(commandLine);
    if (!output) {
        // The runner has shown why; a second notice would only bury it.
        ReplaceLogText(report);
        return FieldToFix::None;
    }
    FileStamp after = StampFile(destination);
    AppendText(report, output);
    ReleaseConverterOutput(output);

    ReplaceLogText(report);
    if (WasWritten(before, after))
        ShowRequestNotice("Done!", NoticeKind::Completion);
    else
        ShowRequestNotice("Destination file not written", NoticeKind::Failure);
    return FieldToFix::None;
}
