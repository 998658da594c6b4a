// A single recording's Go: the queue of one, driven through the fakes of the
// queue's and the request's seams.
#include "conversion/queue_request.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "conversion/report.h"
#include "fake_queue_platform.h"
#include "fake_request_platform.h"
#include "row_name.h"
#include "runner/console_runner.h"

namespace {

using Event = RequestEvent;

void ResetFakes()
{
    ResetFake();
    ResetFakeQueue();
}

class SingleRunTest : public testing::Test {
protected:
    void SetUp() override { ResetFakes(); }
    void TearDown() override { EXPECT_EQ(Fake().outputsHeld, 0) << "converter output not released"; }

    AppState state;
};

std::string Head()
{
    return BuildReportHead();
}

// A field whose text came out exactly in the ANSI code page.
PathField Exact(const std::string& text)
{
    PathField field = {"", AnsiForm::Exact};
    CopyText(field.text, text.c_str());
    return field;
}

// What the destination's look-up found: nothing, a file, or something it
// could not describe (such as a name whose look-up failed but for "not found").
const FileStamp kAbsent = {};
const FileStamp kUnreadable = {FileLook::Other};

FileStamp File(unsigned long long lastWrite, unsigned long long size)
{
    return {FileLook::File, lastWrite, size, 7, 42};
}

// One that did not: its bytes are left empty.
const PathField kTooLong = {"", AnsiForm::TooLong};
const PathField kUnsupported = {"", AnsiForm::Unsupported};

bool EndsWith(const std::string& text, const std::string& ending)
{
    return text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

// The single run's report as the pane shows it: the head, then its row's.
std::string LastLogText()
{
    return QueueRows() == 1 ? Head() + RecordingReport(0) : std::string();
}

// The texts of the notices the request showed, in order.
std::vector<std::string> NoticesShown()
{
    std::vector<std::string> notices;
    for (const Event& event : Fake().events)
        if (event.kind == Event::FailureNotice || event.kind == Event::CompletionNotice)
            notices.push_back(event.text);
    return notices;
}

}  // namespace

TEST_F(SingleRunTest, FullRunWritesReportRunsConverterAndSaysDone)
{
    CopyText(state.tempFilePath, "C:\\tapes\\game.tmp");
    Fake().converterOutput = "converted 3 blocks\r\n";
    TapeImageSummary image;
    image.verdict = TapeVerdict::Read;
    image.blocks = 3;
    image.dataBytes = 4109;
    image.pulseTStates = 3500000ull * 7;
    image.checks = 16;
    image.badChecks = 1;
    image.badBlocks = {2};
    Fake().tapeImages["C:\\tapes\\game.cdt"] = image;

    EXPECT_EQ(DriveSingleRun(state, Exact("C:\\tapes\\game.wav"), Exact("C:\\tapes\\game.cdt"), 18),
              FieldToFix::None);

    std::string command = "varkelto.exe /slock1 \"C:\\tapes\\game.wav\" \"C:\\tapes\\game.cdt\"";
    std::string report = Head() +
                         "Source : C:\\tapes\\game.wav\r\n "
                         "Destination : C:\\tapes\\game.cdt\r\n "
                         "Switch : /slock1\r\n "
                         "tmp file : C:\\tapes\\game.tmp\r\n \r\n " +
                         command + "\r\n \r\n converted 3 blocks\r\n\r\n Tape image: 3 blocks, "
                         "4109 bytes of data, 0:07, 1 of 16 checks bad (block 2)";
    // The destination is looked at at Go, whether to ask, before the run
    // and after it, and read once the run has written it.
    std::vector<Event> expected = {
        {Event::Stamp, "C:\\tapes\\game.cdt"},
        {Event::Stamp, "C:\\tapes\\game.cdt"},
        {Event::Run, command},
        {Event::Stamp, "C:\\tapes\\game.cdt"},
        {Event::Release, ""},
        {Event::Summarise, "C:\\tapes\\game.cdt"},
        {Event::CompletionNotice, "Done!"},
    };
    EXPECT_EQ(Fake().events, expected);
    EXPECT_EQ(LastLogText(), report);
    EXPECT_EQ(state.loaderIndex, 18);
    // Its one row in the list, and the whole report is the pane's.
    ASSERT_EQ(QueueRows(), 1);
    EXPECT_EQ(QueueRowAt(0).state, "written: checks bad");
    EXPECT_EQ(QueueRowAt(0).checks, "1 of 16 bad");
    EXPECT_EQ(QueueRowAt(0).image, L"C:\\tapes\\game.cdt");
    EXPECT_EQ(WholeQueueReport(), report);
    EXPECT_EQ(FakeQueue().singleRunsStarted, 1);
    EXPECT_EQ(FakeQueue().singleRunsEnded, 1);
    EXPECT_TRUE(FakeQueue().progress.empty()) << "a single run's bar and title count";
}

TEST_F(SingleRunTest, RowZeroAndNoSourcePickedLeaveSwitchAndTmpEmpty)
{
    DriveSingleRun(state, Exact("in.wav"), Exact("out.cdt"), 0);

    std::string report = LastLogText();
    std::string tail = "Source : in.wav\r\n Destination : out.cdt\r\n Switch : \r\n tmp file : \r\n \r\n "
                       "varkelto.exe  \"in.wav\" \"out.cdt\"\r\n \r\n "
                       "\r\n Tape image: could not be read";
    // An empty output leaves the break after the command, then the line
    // about the image, which the fake cannot read.
    EXPECT_EQ(report, Head() + tail);
}

TEST_F(SingleRunTest, PathsAreUsedExactlyAsTyped)
{
    DriveSingleRun(state, Exact("  lead and trail  "), Exact("not a path at all"), 4);

    ASSERT_EQ(Fake().events.size(), 7u);
    EXPECT_EQ(Fake().events[0].text, "not a path at all");
    EXPECT_EQ(Fake().events[2].text, "varkelto.exe /standard \"  lead and trail  \" \"not a path at all\"");
    EXPECT_NE(LastLogText().find("Source :   lead and trail  \r\n "), std::string::npos);
}

TEST_F(SingleRunTest, RunnerFailureShowsTheReportAndNoFurtherNotice)
{
    Fake().runnerFails = true;

    DriveSingleRun(state, Exact("a.wav"), Exact("b.cdt"), 2);

    std::string command = "varkelto.exe /appleby \"a.wav\" \"b.cdt\"";
    std::string report = Head() +
                         "Source : a.wav\r\n Destination : b.cdt\r\n Switch : /appleby\r\n "
                         "tmp file : \r\n \r\n " +
                         command + "\r\n \r\n ";
    // The runner's own notice, and no other.
    std::vector<Event> expected = {
        {Event::Stamp, "b.cdt"},
        {Event::Stamp, "b.cdt"},
        {Event::Run, command},
        {Event::Stamp, "b.cdt"},
        {Event::FailureNotice, "runner: Can't read output of console app"},
    };
    EXPECT_EQ(Fake().events, expected);
    EXPECT_EQ(LastLogText(), report);
    EXPECT_EQ(state.loaderIndex, 2);
}

namespace {

struct DestinationCase {
    const char* name;
    FileStamp before;
    FileStamp after;
    unsigned long exitCode;
    Event closing;  // the notice after the report
};

void PrintTo(const DestinationCase& row, std::ostream* out)
{
    *out << row.name;
}

class DestinationCheck : public testing::TestWithParam<DestinationCase> {
protected:
    void SetUp() override { ResetFakes(); }
};

const Event kDone = {Event::CompletionNotice, "Done!"};
const Event kNotWritten = {Event::FailureNotice, "Destination file not written"};
const Event kCrashedIncomplete = {Event::FailureNotice,
                                  "Converter crashed; destination file may be incomplete"};
const Event kCrashedNotWritten = {Event::FailureNotice,
                                  "Converter crashed; destination file not written"};

constexpr unsigned long kAccessViolation = 0xC0000005;

}  // namespace

TEST_P(DestinationCheck, DoneOnlyWhenTheRunWroteTheDestination)
{
    const DestinationCase& c = GetParam();
    Fake().before = c.before;
    Fake().after = c.after;
    Fake().exitCode = c.exitCode;
    Fake().converterOutput = "converted";
    AppState state;

    DriveSingleRun(state, Exact("in.wav"), Exact("out.cdt"), 0);

    // The report first, with what a written image holds.
    ASSERT_GE(Fake().events.size(), 3u);
    std::size_t last = Fake().events.size() - 1;
    bool summarised = Fake().events[last - 1].kind == Event::Summarise;
    EXPECT_EQ(Fake().events[last - (summarised ? 2 : 1)].kind, Event::Release) << "report first";
    EXPECT_EQ(summarised, c.closing == kDone || c.closing == kCrashedIncomplete);
    EXPECT_EQ(Fake().events.back(), c.closing);
}

INSTANTIATE_TEST_SUITE_P(
    Stamps, DestinationCheck,
    testing::Values(
        DestinationCase{"Created", kAbsent, File(5, 10), 0, kDone},
        DestinationCase{"NeverThere", kAbsent, kAbsent, 0, kNotWritten},
        DestinationCase{"LeftUntouched", File(5, 10), File(5, 10), 0, kNotWritten},
        DestinationCase{"RewrittenLater", File(5, 10), File(6, 10), 0, kDone},
        DestinationCase{"SameTimeOtherSize", File(5, 10), File(5, 11), 0, kDone},
        DestinationCase{"RemovedByTheRun", File(5, 10), kAbsent, 0, kNotWritten},
        // An empty file is no tape image, however it came to be.
        DestinationCase{"CreatedEmpty", kAbsent, File(5, 0), 0, kNotWritten},
        DestinationCase{"OlderOneEmptied", File(5, 10), File(6, 0), 0, kNotWritten},
        DestinationCase{"EmptyOneLeftEmpty", File(5, 0), File(6, 0), 0, kNotWritten},
        DestinationCase{"CrashedAfterWriting", File(5, 5000), File(6, 37), kAccessViolation,
                        kCrashedIncomplete},
        // What could not be looked at before may have been anything.
        DestinationCase{"UnreadableBeforeWrittenAfter", kUnreadable, File(5, 10), 0, kDone},
        DestinationCase{"UnreadableThroughout", kUnreadable, kUnreadable, 0, kNotWritten},
        DestinationCase{"CrashedBeforeWriting", kAbsent, kAbsent, kAccessViolation, kCrashedNotWritten},
        DestinationCase{"CrashedAfterEmptying", File(5, 10), File(6, 0), kAccessViolation,
                        kCrashedNotWritten}),
    RowName());

namespace {

struct ExitCodeCase {
    const char* name;
    unsigned long exitCode;
    bool crash;
};

class ExitCodeRule : public testing::TestWithParam<ExitCodeCase> {};

}  // namespace

TEST_P(ExitCodeRule, OnlyUnhandledExceptionCodesAreACrash)
{
    EXPECT_EQ(IsCrashExitCode(GetParam().exitCode), GetParam().crash);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, ExitCodeRule,
    testing::Values(ExitCodeCase{"Success", 0, false},
                    ExitCodeCase{"One", 1, false},
                    ExitCodeCase{"TwoHundredFiftyFive", 255, false},
                    ExitCodeCase{"MinusOne", 0xFFFFFFFF, false},
                    ExitCodeCase{"AccessViolation", 0xC0000005, true},
                    ExitCodeCase{"StackOverflow", 0xC00000FD, true},
                    ExitCodeCase{"StackBufferOverrun", 0xC0000409, true},
                    ExitCodeCase{"LowestOfTheForm", 0xC0000000, true},
                    ExitCodeCase{"HighestOfTheForm", 0xC000FFFF, true},
                    // Ctrl+C or a closed console ends a program, it does not crash it.
                    ExitCodeCase{"ControlC", 0xC000013A, false},
                    ExitCodeCase{"OtherErrorSeverity", 0xC0010000, false},
                    ExitCodeCase{"Warning", 0x80000005, false},
                    // Unhandled exceptions of other severities that end a program.
                    ExitCodeCase{"Breakpoint", 0x80000003, true},
                    ExitCodeCase{"Misalignment", 0x80000002, true},
                    ExitCodeCase{"UncaughtMicrosoftCppException", 0xE06D7363, true}),
    RowName());

TEST_F(SingleRunTest, RunnerFailureAfterACrashShowsOnlyTheRunnersNotice)
{
    Fake().runnerFails = true;
    Fake().exitCode = kAccessViolation;

    DriveSingleRun(state, Exact("a.wav"), Exact("b.cdt"), 0);

    EXPECT_EQ(NoticesShown(), std::vector<std::string>{"runner: Can't read output of console app"});
}

namespace {

// What a stop said: "Conversion stopped", what the user asked for, is
// information; a destination left incomplete is a failure they must see.
const Event kStopped = {Event::CompletionNotice, "Conversion stopped"};
const Event kStoppedIncomplete = {Event::FailureNotice,
                                  "Conversion stopped; destination file incomplete"};

struct StopCase {
    const char* name;
    FileStamp before;
    FileStamp after;
    Event notice;
    bool removed;  // the destination was deleted as a partial tape image
};

void PrintTo(const StopCase& row, std::ostream* out)
{
    *out << row.name;
}

class StoppedRun : public testing::TestWithParam<StopCase> {
protected:
    void SetUp() override { ResetFakes(); }
};

bool Removed()
{
    for (const Event& event : Fake().events)
        if (event.kind == Event::Remove)
            return event.text == "out.cdt";
    return false;
}

}  // namespace

TEST_P(StoppedRun, KeepsTheReportAndSaysWhatBecameOfTheDestination)
{
    const StopCase& c = GetParam();
    Fake().before = c.before;
    Fake().after = c.after;
    Fake().stopped = true;
    Fake().converterOutput = "half";
    AppState state;

    DriveSingleRun(state, Exact("in.wav"), Exact("out.cdt"), 0);

    EXPECT_EQ(Removed(), c.removed);
    // The report says what the notice says, on a line of its own.
    EXPECT_TRUE(EndsWith(LastLogText(), "half\r\n " + c.notice.text)) << LastLogText();
    EXPECT_EQ(Fake().events.back(), c.notice);
}

INSTANTIATE_TEST_SUITE_P(
    Stops, StoppedRun,
    testing::Values(
        StopCase{"MadeByTheRun", kAbsent, File(5, 10), kStopped, true},
        StopCase{"NeverMade", kAbsent, kAbsent, kStopped, false},
        StopCase{"OlderOneChanged", File(5, 10), File(6, 12), kStoppedIncomplete, false},
        // Emptied is changed too: the user's older tape image is not as it was.
        StopCase{"OlderOneEmptied", File(5, 10), File(6, 0), kStoppedIncomplete, false},
        StopCase{"OlderOneUntouched", File(5, 10), File(5, 10), kStopped, false},
        // Only "not found" before the run makes the file the run's to delete.
        StopCase{"UnreadableBeforeIsKept", kUnreadable, File(5, 10), kStoppedIncomplete, false},
        StopCase{"UnreadableThroughout", kUnreadable, kUnreadable, kStopped, false}),
    RowName());

namespace {

enum class CodePage { Western, Japanese, Utf8 };

struct ShownOutputCase {
    const char* name;
    CodePage page;
    std::string output;
    bool stopped;
    std::string ending;  // of the report, from the paragraph break after the command
};

void PrintTo(const ShownOutputCase& row, std::ostream* out)
{
    *out << row.name;
}

class ReportedOutput : public testing::TestWithParam<ShownOutputCase> {
protected:
    void SetUp() override { ResetFakes(); }
};

}  // namespace

// What a character cut short at the end would glue to the stop line's CR
// (a lead byte takes any byte as its second) is shown as '?' before it.
TEST_P(ReportedOutput, HoldsEachLineInItsLastStateAndTheStopLineOnALineOfItsOwn)
{
    const ShownOutputCase& c = GetParam();
    Fake().doubleByte = c.page == CodePage::Japanese;
    Fake().utf8 = c.page == CodePage::Utf8;
    Fake().converterOutput = c.output;
    Fake().stopped = c.stopped;
    Fake().after = c.stopped ? kAbsent : File(1, 10);
    AppState state;

    DriveSingleRun(state, Exact("in.wav"), Exact("out.cdt"), 0);

    EXPECT_TRUE(EndsWith(LastLogText(), "\"\r\n \r\n " + c.ending)) << LastLogText();
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, ReportedOutput,
    testing::Values(
        ShownOutputCase{"ProgressLine", CodePage::Western, "10%\r20%\r\ndone\r\n", false,
                        "20%\r\ndone\r\n\r\n Tape image: could not be read"},
        // The report is UTF-8: "caf\u00E9 \u20AC\u20AC\u20AC", each euro sign
        // three bytes for one of the code page's, and "\u3042".
        ShownOutputCase{"WesternUpperHalf", CodePage::Western, "caf\xE9 \x80\x80\x80\r\n", false,
                        "caf\xC3\xA9 \xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\r\n\r\n"
                        " Tape image: could not be read"},
        ShownOutputCase{"DoubleByteCharacter", CodePage::Japanese, "\x82\xA0\r\n", false,
                        "\xE3\x81\x82\r\n\r\n Tape image: could not be read"},
        ShownOutputCase{"StoppedAfterALoneLeadByte", CodePage::Japanese, "half\x82", true,
                        "half?\r\n Conversion stopped"},
        ShownOutputCase{"StoppedAfterAnUnfinishedCharacter", CodePage::Utf8, "half\xE2\x82", true,
                        "half?\r\n Conversion stopped"},
        ShownOutputCase{"StoppedAfterAReturn", CodePage::Western, "half\r", true,
                        "half\r\n Conversion stopped"},
        ShownOutputCase{"StoppedDuringARewrite", CodePage::Western, "half done\rmore", true,
                        "more done\r\n Conversion stopped"}),
    RowName());

// Ending it may give the converter any code, one of a crash too.
TEST_F(SingleRunTest, StoppedRunEndsWithTheStopNoticeWhateverItsExitCode)
{
    Fake().stopped = true;
    Fake().exitCode = kAccessViolation;

    DriveSingleRun(state, Exact("in.wav"), Exact("out.cdt"), 0);

    EXPECT_EQ(Fake().events.back(), kStopped);
}

// The file deleted is the one looked at after the run; one put in its place
// since is left, and the run's file counts as left behind.
TEST_F(SingleRunTest, StoppedRunDeletesOnlyTheFileStampedAfterIt)
{
    Fake().stopped = true;
    Fake().after = {FileLook::File, 5, 10, 0x5A000000, 0xA74021};
    DriveSingleRun(state, Exact("in.wav"), Exact("out.cdt"), 0);
    EXPECT_TRUE(Removed());
    EXPECT_EQ(Fake().removedStamp.volume, 0x5A000000u);
    EXPECT_EQ(Fake().removedStamp.index, 0xA74021u);
    EXPECT_EQ(Fake().events.back(), kStopped);

    ResetFake();
    Fake().stopped = true;
    Fake().stampedFileThere = false;
    DriveSingleRun(state, Exact("in.wav"), Exact("out.cdt"), 0);
    EXPECT_TRUE(Removed()) << "not asked";
    EXPECT_EQ(Fake().events.back(), kStoppedIncomplete);
}

namespace {

// Where nothing was before the run: what the looks at the destination's name
// during a stopped run found first, and what is there from then on.
struct WatchCase {
    const char* name;
    FileStamp seen;   // absent: the looks found nothing
    FileStamp after;
    Event notice;
    bool fileLeft;    // a file is at the name after the clean-up
    bool nameLeft = false;  // removed or renamed away between the looks
};

void PrintTo(const WatchCase& row, std::ostream* out)
{
    *out << row.name;
}

class StoppedWhileWatched : public testing::TestWithParam<WatchCase> {
protected:
    void SetUp() override { ResetFakes(); }
};

FileStamp Identified(unsigned long long index)
{
    return {FileLook::File, 5, 10, 7, index};
}

// A file system that tells no file's identity.
const FileStamp kNoIdentity = {FileLook::File, 5, 10, 0, 0};

}  // namespace

TEST_P(StoppedWhileWatched, DeletesOnlyTheFileFirstSeenThere)
{
    const WatchCase& c = GetParam();
    Fake().stopped = true;
    // The looks go on to the end, and a later one changes nothing.
    Fake().duringRun = [&c] {
        Fake().after = c.seen;
        WatchQueueDestinations();
        if (c.nameLeft)
            NameLeaves("out.cdt");
        Fake().after = c.after;
        WatchQueueDestinations();
    };
    AppState state;

    DriveSingleRun(state, Exact("in.wav"), Exact("out.cdt"), 0);

    EXPECT_EQ(Fake().after.look == FileLook::File, c.fileLeft);
    EXPECT_EQ(Fake().events.back(), c.notice);
    EXPECT_EQ(FakeQueue().startsUnwatched, 0) << "the converter started before the watch";
    EXPECT_EQ(OpenWatches(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Stops, StoppedWhileWatched,
    testing::Values(
        // Written on after it was first seen: still the run's own file.
        WatchCase{"SeenAndWrittenOn", Identified(42), {FileLook::File, 9, 30, 7, 42}, kStopped,
                  false},
        WatchCase{"PutInPlaceOfTheRuns", Identified(42), Identified(43), kStoppedIncomplete, true},
        // Deleted and made anew at the name: the file system gave the new
        // file the old one's index, but it was created later.
        WatchCase{"MadeAnewWithTheSameIndex", Identified(42), {FileLook::File, 9, 3, 7, 42, 0, 8},
                  kStoppedIncomplete, true},
        // Where the creation time moves with every write (Wine's), it tells
        // nothing: the run's own file written on is still the run's.
        WatchCase{"WrittenOnWhereCreationFollowsWrites", {FileLook::File, 5, 10, 7, 42, 0, 5},
                  {FileLook::File, 9, 30, 7, 42, 0, 9}, kStopped, false},
        // Deleted and made anew there, the new file given the old one's index
        // and a creation time that follows its writes: only the name's
        // leaving tells.
        WatchCase{"MadeAnewWhereCreationFollowsWrites", {FileLook::File, 5, 10, 7, 42, 0, 5},
                  {FileLook::File, 9, 3, 7, 42, 0, 9}, kStoppedIncomplete, true, true},
        WatchCase{"MadeAnewBeforeTheFirstLook", kAbsent, Identified(42), kStoppedIncomplete, true,
                  true},
        WatchCase{"SeenAndGone", Identified(42), kAbsent, kStopped, false},
        WatchCase{"LeftAndNothingThere", Identified(42), kAbsent, kStopped, false, true},
        // Made after the last look: the one there at the end is the run's.
        WatchCase{"FirstThereAtTheEnd", kAbsent, Identified(42), kStopped, false},
        // An identity of 0 tells nothing: the file is kept rather than guessed at.
        WatchCase{"SeenWithoutIdentity", kNoIdentity, kNoIdentity, kStoppedIncomplete, true},
        WatchCase{"WithoutIdentityAtTheEnd", kAbsent, kNoIdentity, kStoppedIncomplete, true}),
    RowName());

TEST_F(SingleRunTest, StoppedToQuitCleansUpWithoutANotice)
{
    Fake().stopped = true;
    Fake().quitting = true;

    DriveSingleRun(state, Exact("in.wav"), Exact("out.cdt"), 0);

    EXPECT_TRUE(Removed());
    EXPECT_EQ(NoticesShown(), std::vector<std::string>());
}

namespace {

// The user said Yes to a stop or a quit, but the converter had ended by
// itself before it could be stopped: the runner reports no stop.
struct LateStopCase {
    const char* name;
    bool quitting;
    FileStamp after;
    const char* notice;  // nullptr: none
};

void PrintTo(const LateStopCase& row, std::ostream* out)
{
    *out << row.name;
}

class StopAfterTheConvertersOwnEnd : public testing::TestWithParam<LateStopCase> {
protected:
    void SetUp() override { ResetFakes(); }
};

}  // namespace

TEST_P(StopAfterTheConvertersOwnEnd, EndsAsAnOrdinaryRunAndDeletesNothing)
{
    const LateStopCase& c = GetParam();
    Fake().quitting = c.quitting;
    Fake().after = c.after;
    AppState state;

    DriveSingleRun(state, Exact("in.wav"), Exact("out.cdt"), 0);

    EXPECT_FALSE(Removed());
    std::vector<std::string> expected;
    if (c.notice)
        expected.push_back(c.notice);
    EXPECT_EQ(NoticesShown(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Stops, StopAfterTheConvertersOwnEnd,
    testing::Values(LateStopCase{"StopAfterItWrote", false, File(1, 10), "Done!"},
                    LateStopCase{"StopAfterItWroteNothing", false, {}, "Destination file not written"},
                    LateStopCase{"QuitAfterItWrote", true, File(1, 10), nullptr},
                    LateStopCase{"QuitAfterItWroteNothing", true, {}, nullptr}),
    RowName());

// Its output could not be read, and the user stopped it after that notice.
TEST_F(SingleRunTest, StopAfterTheRunnersNoticeCleansUpAsAnyStop)
{
    Fake().runnerFails = true;
    Fake().stopped = true;

    DriveSingleRun(state, Exact("in.wav"), Exact("out.cdt"), 0);

    EXPECT_TRUE(Removed());
    EXPECT_EQ(Fake().events.back(), kStopped);
    EXPECT_TRUE(EndsWith(LastLogText(), "\r\n \r\n \r\n Conversion stopped")) << LastLogText();
}

TEST_F(SingleRunTest, QuitAfterTheRunnersNoticeCleansUpWithoutANoticeOfItsOwn)
{
    Fake().runnerFails = true;
    Fake().stopped = true;
    Fake().quitting = true;

    DriveSingleRun(state, Exact("in.wav"), Exact("out.cdt"), 0);

    // The runner's notice, shown as the run ends, is all.
    EXPECT_TRUE(Removed());
    EXPECT_EQ(NoticesShown(), std::vector<std::string>{"runner: Can't read output of console app"});
}

TEST_F(SingleRunTest, SecondRunReplacesTheFirstReport)
{
    Fake().converterOutput = "first";
    DriveSingleRun(state, Exact("a.wav"), Exact("a.cdt"), 1);
    Fake().converterOutput = "second";
    DriveSingleRun(state, Exact("b.wav"), Exact("b.cdt"), 3);

    // The second run's report is its own, behind the head.
    std::string second = LastLogText();
    EXPECT_EQ(second.find(Head()), 0u);
    EXPECT_EQ(second.find("first"), std::string::npos);
    EXPECT_EQ(second.find("a.wav"), std::string::npos);
    EXPECT_EQ(second.substr(second.size() - 6), "second");
    EXPECT_EQ(QueueRows(), 1);
}

namespace {

struct ReplaceCase {
    const char* name;
    FileStamp atGo;      // what the destination's look finds
    bool agreedInPicker; // the save picker's own prompt was answered Yes
    bool answer;         // to the question, if it comes
    bool asked;
    bool runs;
};

class ReplaceQuestion : public testing::TestWithParam<ReplaceCase> {
protected:
    void SetUp() override { ResetFakes(); }
};

}  // namespace

// A single run asks before it replaces anything, as a queue does; No leaves
// the last run's row and report as they were, and starts nothing.
TEST_P(ReplaceQuestion, ComesBeforeAnythingThereIsReplaced)
{
    const ReplaceCase& c = GetParam();
    AppState state;
    Fake().converterOutput = "first";
    DriveSingleRun(state, Exact("a.wav"), Exact("a.cdt"), 1);
    std::string firstReport = WholeQueueReport();
    ResetFakes();
    Fake().before = c.atGo;
    FakeQueue().agreesToReplace = c.answer;
    state.replaceAgreed = c.agreedInPicker;

    EXPECT_EQ(DriveSingleRun(state, Exact("b.wav"), Exact("C:\\tapes\\b.cdt"), 3), FieldToFix::None);

    std::vector<std::string> questions;
    if (c.asked)
        questions.push_back("C:\\tapes\\b.cdt already exists. Replace it?");
    EXPECT_EQ(FakeQueue().questions, questions);
    EXPECT_EQ(FakeQueue().singleRunsStarted, c.runs ? 1 : 0);
    if (c.runs)
        return;
    EXPECT_EQ(Fake().events, std::vector<Event>({{Event::Stamp, "C:\\tapes\\b.cdt"}}));
    EXPECT_EQ(WholeQueueReport(), firstReport);
    EXPECT_EQ(state.loaderIndex, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Destinations, ReplaceQuestion,
    testing::Values(ReplaceCase{"Absent", kAbsent, false, false, false, true},
                    ReplaceCase{"ExistsYes", File(5, 10), false, true, true, true},
                    ReplaceCase{"ExistsNo", File(5, 10), false, false, true, false},
                    // Something the look could not describe may be a file of the user's.
                    ReplaceCase{"UnreadableNo", kUnreadable, false, false, true, false},
                    ReplaceCase{"AgreedInThePicker", File(5, 10), true, false, false, true}),
    RowName());

TEST_F(SingleRunTest, SelectionOutsideTheTableFallsBackToNone)
{
    DriveSingleRun(state, Exact("a.wav"), Exact("b.cdt"), -1);
    EXPECT_EQ(state.loaderIndex, 0);
    EXPECT_EQ(Fake().events[2].text, "varkelto.exe  \"a.wav\" \"b.cdt\"");
}

// The longest inputs and a full capture must all reach the log pane.
TEST_F(SingleRunTest, FullCaptureFitsBehindTheLongestInputs)
{
    std::string source(kPathSize - 1, 's');
    std::string destination(kPathSize - 1, 'd');
    std::fill_n(state.tempFilePath, kDerivedPathSize - 1, 't');
    state.tempFilePath[kDerivedPathSize - 1] = '\0';
    Fake().converterOutput = std::string(kCaptureLimit - 1, 'o') + "Z";
    // The longest line about a tape image behind it.
    TapeImageSummary image;
    image.verdict = TapeVerdict::Read;
    image.blocks = static_cast<std::size_t>(-1);
    image.dataBytes = image.pulseTStates = image.pauseMs = image.checks = image.badChecks =
        static_cast<std::uint64_t>(-1);
    image.badBlocks.assign(11, static_cast<std::size_t>(-1));
    Fake().tapeImages[destination] = image;
    std::string imageLine = "\r\n" + TapeImageLine(image);
    ASSERT_LE(imageLine.size(), 2 + kTapeImageLineMax);

    DriveSingleRun(state, Exact(source), Exact(destination), 6);

    std::string report = LastLogText();
    EXPECT_TRUE(EndsWith(report, Fake().converterOutput + imageLine));
    EXPECT_NE(report.find("tmp file : " + std::string(kDerivedPathSize - 1, 't') + "\r\n \r\n "),
              std::string::npos);
}

// The longest stop line too, behind all of it.
TEST_F(SingleRunTest, StopLineFitsBehindAFullCapture)
{
    std::string source(kPathSize - 1, 's');
    std::string destination(kPathSize - 1, 'd');
    std::fill_n(state.tempFilePath, kDerivedPathSize - 1, 't');
    state.tempFilePath[kDerivedPathSize - 1] = '\0';
    Fake().converterOutput = std::string(kCaptureLimit, 'o');
    Fake().stopped = true;
    Fake().before = File(5, 10);
    Fake().after = File(6, 10);

    DriveSingleRun(state, Exact(source), Exact(destination), 6);

    EXPECT_TRUE(EndsWith(LastLogText(), Fake().converterOutput +
                                            "\r\n Conversion stopped; destination file incomplete"));
}

struct RefusedCase {
    PathField source;
    PathField destination;
    const char* notice;
    FieldToFix field;       // the one the notice names, where the focus goes
    bool sameFile = false;  // both names lead to one existing file
};

class RefusedRequest : public testing::TestWithParam<RefusedCase> {
protected:
    void SetUp() override { ResetFakes(); }
};

TEST_P(RefusedRequest, ShowsOneNoticeAndChangesNothing)
{
    const RefusedCase& c = GetParam();
    Fake().sameFile = c.sameFile;
    AppState state;
    state.loaderIndex = 7;

    EXPECT_EQ(DriveSingleRun(state, c.source, c.destination, 12), c.field);

    std::vector<Event> expected = {{Event::FailureNotice, c.notice}};
    EXPECT_EQ(Fake().events, expected);
    EXPECT_EQ(state.loaderIndex, 7);
}

const PathField kLongest = Exact(std::string(kPathSize - 1, 'x'));
constexpr FieldToFix kSource = FieldToFix::Source;
constexpr FieldToFix kDestination = FieldToFix::Destination;

INSTANTIATE_TEST_SUITE_P(
    InOrder, RefusedRequest,
    testing::Values(
        RefusedCase{Exact(""), Exact(""), "Source file missing", kSource},
        RefusedCase{Exact(""), Exact("b.cdt"), "Source file missing", kSource},
        RefusedCase{Exact("a.wav"), Exact(""), "Destination file missing", kDestination},
        // A text too long to hold is no missing one, but missing comes first.
        RefusedCase{kTooLong, Exact(""), "Destination file missing", kDestination},
        RefusedCase{Exact(""), kTooLong, "Source file missing", kSource},
        RefusedCase{kUnsupported, Exact(""), "Destination file missing", kDestination},
        RefusedCase{kTooLong, kTooLong, "Source path too long", kSource},
        RefusedCase{Exact("a\".wav"), kTooLong, "Destination path too long", kDestination},
        RefusedCase{kLongest, kTooLong, "Destination path too long", kDestination},
        RefusedCase{kTooLong, kUnsupported, "Source path too long", kSource},
        RefusedCase{kUnsupported, kTooLong, "Destination path too long", kDestination},
        RefusedCase{Exact("a\".wav"), Exact("b\".cdt"), "Quotation mark in source path", kSource},
        RefusedCase{Exact("a.wav\" \"/evil"), Exact("b.cdt"), "Quotation mark in source path", kSource},
        RefusedCase{Exact("a.wav"), Exact("b.cdt\""), "Quotation mark in destination path", kDestination},
        RefusedCase{kUnsupported, Exact("b.cdt"), "Unsupported character in source path", kSource},
        // A stand-in for a character the user never typed is no quotation mark of theirs.
        RefusedCase{kUnsupported, Exact("b\".cdt"), "Unsupported character in source path", kSource},
        RefusedCase{Exact("a\".wav"), kUnsupported, "Unsupported character in destination path", kDestination},
        // The same file is judged last, by the file system, of names that passed the rest.
        RefusedCase{Exact("game.cdt"), Exact("game.cdt"), "Source and destination are the same file", kDestination,
                    true},
        RefusedCase{Exact("game.cdt"), Exact(""), "Destination file missing", kDestination, true},
        RefusedCase{Exact("game.cdt"), kTooLong, "Destination path too long", kDestination, true},
        RefusedCase{kUnsupported, Exact("game.cdt"), "Unsupported character in source path", kSource, true},
        RefusedCase{Exact("game.cdt"), Exact("game\".cdt"), "Quotation mark in destination path", kDestination,
                    true}));

namespace {

std::vector<Event::Kind> Kinds()
{
    std::vector<Event::Kind> kinds;
    for (const Event& event : Fake().events)
        kinds.push_back(event.kind);
    return kinds;
}

// The session ends while the converter runs; the dialog then quits, as
// after Quit, Yes.
class SessionEnd : public SingleRunTest {
protected:
    void SetUp() override
    {
        SingleRunTest::SetUp();
        Fake().converterOutput = "half";
        Fake().duringRun = [this] {
            ended = EndQueueForSessionEnd();
            Fake().quitting = ended;
        };
    }

    bool ended = false;
};

}  // namespace

// Stopped, waited for, looked at and deleted before the dialog answers,
// which is before the run itself has ended.
TEST_F(SessionEnd, StopsTheRunAndDeletesWhatItMadeAtOnce)
{
    DriveSingleRun(state, Exact("in.wav"), Exact("out.cdt"), 0);

    EXPECT_TRUE(ended);
    std::vector<Event::Kind> expected = {Event::Stamp, Event::Stamp,  Event::Run,
                                         Event::Stop,  Event::Stop,   Event::Stamp,
                                         Event::Remove, Event::Stamp, Event::Release};
    EXPECT_EQ(Kinds(), expected);
    EXPECT_EQ(Fake().events[4].text, "awaited");
    EXPECT_EQ(Fake().events[6].text, "out.cdt");
    EXPECT_EQ(Fake().removedStamp.index, 42u);
    EXPECT_TRUE(EndsWith(LastLogText(), "half\r\n Conversion stopped")) << LastLogText();
}

TEST_F(SessionEnd, KeepsAFilePutInPlaceOfTheRuns)
{
    Fake().duringRun = [this] {
        Fake().after = Identified(42);
        WatchQueueDestinations();
        Fake().after = Identified(43);
        ended = EndQueueForSessionEnd();
        Fake().quitting = ended;
    };

    DriveSingleRun(state, Exact("in.wav"), Exact("out.cdt"), 0);

    EXPECT_TRUE(ended);
    EXPECT_EQ(Fake().after.index, 43u) << "deleted";
    EXPECT_EQ(NoticesShown(), std::vector<std::string>());
    EXPECT_TRUE(EndsWith(LastLogText(), "half\r\n " + kStoppedIncomplete.text)) << LastLogText();
}

TEST_F(SessionEnd, KeepsADestinationThatWasThereBefore)
{
    Fake().before = File(5, 10);
    Fake().after = File(6, 12);

    DriveSingleRun(state, Exact("in.wav"), Exact("out.cdt"), 0);

    EXPECT_TRUE(ended);
    EXPECT_FALSE(Removed());
    EXPECT_EQ(NoticesShown(), std::vector<std::string>());
}

// The converter had ended by itself: nothing is deleted, and the program
// ends without a word.
TEST_F(SessionEnd, AfterTheConverterEndedByItselfChangesNothing)
{
    Fake().converterRunning = false;

    DriveSingleRun(state, Exact("in.wav"), Exact("out.cdt"), 0);

    std::vector<Event::Kind> expected = {Event::Stamp, Event::Stamp,   Event::Run,
                                         Event::Stop,  Event::Stop,    Event::Stamp,
                                         Event::Release, Event::Summarise};
    EXPECT_EQ(Kinds(), expected);
    EXPECT_FALSE(Removed());
}

// Nor does a look at the destination, from a timer's message left over.
TEST_F(SessionEnd, WithoutARunDoesNothing)
{
    Fake().duringRun = nullptr;
    EXPECT_FALSE(EndQueueForSessionEnd());
    WatchQueueDestinations();
    DriveSingleRun(state, Exact("in.wav"), Exact("out.cdt"), 0);
    Fake().events.clear();
    EXPECT_FALSE(EndQueueForSessionEnd());
    WatchQueueDestinations();
    EXPECT_TRUE(Fake().events.empty());
}
