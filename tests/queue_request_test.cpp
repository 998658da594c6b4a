#include "conversion/queue_request.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conversion/report.h"
#include "fake_queue_platform.h"
#include "fake_request_platform.h"
#include "row_name.h"

namespace {

// The recordings are T:\r0.wav, T:\r1.wav, ...; their tape images T:\r0.cdt, ...
std::wstring Recording(int i)
{
    return L"T:\\r" + std::to_wstring(i) + L".wav";
}

std::string Image(int i)
{
    return "T:\\r" + std::to_string(i) + ".cdt";
}

std::string Command(int i)
{
    return "varkelto.exe  \"T:\\r" + std::to_string(i) + ".wav\" \"" + Image(i) + "\"";
}

// What the fake converter's tape image holds unless a test says otherwise.
constexpr char kHeaderOnlyLine[] = " Tape image: 0 blocks, 0 bytes of data, 0:00, unchecked";

// A recording's report, as a single run with row 0 gives it after the head,
// then its result line and, where the run wrote its tape image, the line
// about what it holds.
std::string RunReport(int i, const std::string& output, const std::string& result,
                      const std::string& imageLine = kHeaderOnlyLine)
{
    std::string n = std::to_string(i);
    bool wroteImage =
        result == "Done!" || result == "Converter crashed; destination file may be incomplete";
    return "Source : T:\\r" + n + ".wav\r\n Destination : " + Image(i) +
           "\r\n Switch : \r\n tmp file : T:\\r" + n + ".tmp\r\n \r\n " + Command(i) +
           "\r\n \r\n " + output + "\r\n " + result + (wroteImage ? "\r\n" + imageLine : "") +
           "\r\n \r\n ";
}

std::string SkippedReport(const std::string& source, const std::string& image,
                          const std::string& tmp, const std::string& reason)
{
    return "Source : " + source + "\r\n Destination : " + image + "\r\n Switch : \r\n tmp file : " +
           tmp + "\r\n \r\n Skipped: " + reason + "\r\n \r\n ";
}

std::string Summary(int written, int notWritten, int skipped, int stopped, int notStarted = 0)
{
    return "Tape images: " + std::to_string(written) + " written, " + std::to_string(notWritten) +
           " not written, " + std::to_string(skipped) + " skipped, " + std::to_string(stopped) +
           " stopped, " + std::to_string(notStarted) + " not started";
}

// A recording as the file system holds it.
void MakeRecording(const std::wstring& name)
{
    std::string narrow(name.begin(), name.end());
    Fake().files[narrow] = {FileLook::File, 1, 1000, 7, 900, 0, 1};
}

std::vector<RequestEvent> Notices()
{
    std::vector<RequestEvent> notices;
    for (const RequestEvent& event : Fake().events)
        if (event.kind == RequestEvent::FailureNotice || event.kind == RequestEvent::CompletionNotice)
            notices.push_back(event);
    return notices;
}

class QueueRequestTest : public testing::Test {
protected:
    void SetUp() override
    {
        ResetFake();
        ResetFakeQueue();
        Fake().filesByName = true;
    }
    void TearDown() override
    {
        EXPECT_EQ(Fake().outputsHeld, 0) << "converter output not released";
        EXPECT_FALSE(QueueInProgress());
        EXPECT_EQ(FakeQueue().startsUnwatched, 0) << "a converter started before its watch";
        EXPECT_EQ(OpenWatches(), 0);
    }

    void Load(int count)
    {
        for (int i = 0; i < count; ++i) {
            state.queue.recordings.push_back(Recording(i));
            MakeRecording(Recording(i));
        }
    }

    AppState state;
};

struct EndOrderCase {
    const char* name;
    int atOnce;
    std::vector<int> endOrder;
};

void PrintTo(const EndOrderCase& row, std::ostream* out)
{
    *out << row.name;
}

class QueueEndOrder : public QueueRequestTest, public testing::WithParamInterface<EndOrderCase> {};

}  // namespace

// However the converters end, the pane holds each report whole, in the
// queue's order, the first unfinished one's output where it was shown live.
TEST_P(QueueEndOrder, ReportsStandInTheQueuesOrder)
{
    const EndOrderCase& c = GetParam();
    FakeQueue().atOnce = c.atOnce;
    FakeQueue().endOrder = c.endOrder;
    for (int i = 0; i < 4; ++i)
        FakeQueue().runs[i].output = "output of r" + std::to_string(i) + " line\r\nmore";
    Load(4);

    DriveQueue(state, 0);

    std::string expected = BuildReportHead();
    for (int i = 0; i < 4; ++i)
        expected += RunReport(i, "output of r" + std::to_string(i) + " line\r\nmore", "Done!");
    expected += Summary(4, 0, 0, 0);
    EXPECT_EQ(WholeQueueReport(), expected);
    EXPECT_EQ(Notices(), (std::vector<RequestEvent>{{RequestEvent::CompletionNotice, "Done!"}}));
    EXPECT_EQ(FakeQueue().progress, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(FakeQueue().progressTotal, 4);
    EXPECT_EQ(FakeQueue().endedByThemselves, 4);
    EXPECT_FALSE(FakeQueue().queueShown);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, QueueEndOrder,
    testing::Values(EndOrderCase{"OneAtATime", 1, {}},
                    EndOrderCase{"InOrder", 2, {0, 1, 2, 3}},
                    EndOrderCase{"SecondBeforeFirst", 2, {1, 0, 3, 2}},
                    EndOrderCase{"FirstLast", 4, {3, 2, 1, 0}},
                    EndOrderCase{"MoreAtOnceThanRecordings", 8, {2, 0, 3, 1}}),
    RowName());

// As many at once as allowed while the queue has more, never more; and
// never more than the queue holds.
TEST_F(QueueRequestTest, RunsAsManyAtOnceAsAllowedWhileTheQueueHasMore)
{
    struct Case {
        int atOnce;
        int recordings;
        std::vector<int> runningAtEnd;
    };
    for (const Case& c : {Case{3, 7, {3, 3, 3, 3, 3, 2, 1}}, Case{16, 5, {5, 4, 3, 2, 1}}}) {
        SetUp();
        state = AppState();
        FakeQueue().atOnce = c.atOnce;
        FakeQueue().endOrder = {1, 0, 4, 2};
        Load(c.recordings);

        DriveQueue(state, 0);

        EXPECT_EQ(FakeQueue().runningAtEnd, c.runningAtEnd) << c.atOnce << " at once";
        EXPECT_EQ(FakeQueue().commandLines.size(), static_cast<std::size_t>(c.recordings));
        EXPECT_EQ(FakeQueue().commandLines.front(), Command(0));
    }
}

namespace {

struct ResultCase {
    const char* name;
    FakeRun run;
    std::string output;  // what its report shows of it
    std::string result;
    bool written;
    std::string state;   // its row's
};

void PrintTo(const ResultCase& row, std::ostream* out)
{
    *out << row.name;
}

class QueueResultLine : public QueueRequestTest, public testing::WithParamInterface<ResultCase> {};

FakeRun Run(unsigned long exitCode, bool writesTape)
{
    FakeRun run;
    run.exitCode = exitCode;
    run.writesTape = writesTape;
    return run;
}

enum class FailsWhen { AskingToStart, StartingOffTheWindow, Reading };

FakeRun Failing(FailsWhen when, RunnerFailure failure)
{
    FakeRun run;
    run.startFails = when == FailsWhen::AskingToStart;
    run.startFailsOnItsWay = when == FailsWhen::StartingOffTheWindow;
    run.runFails = when == FailsWhen::Reading;
    run.failure = failure;
    run.writesTape = false;
    return run;
}

}  // namespace

// The middle recording's result line is its single run's notice; the others
// go on whatever becomes of it; the closing notice counts what was written.
TEST_P(QueueResultLine, IsWhatItsSingleRunsNoticeWouldSay)
{
    const ResultCase& c = GetParam();
    FakeQueue().runs[1] = c.run;
    Load(3);

    DriveQueue(state, 0);

    std::string middle = c.run.startFails || c.run.startFailsOnItsWay
                             ? "Source : T:\\r1.wav\r\n Destination : T:\\r1.cdt\r\n Switch : \r\n "
                               "tmp file : T:\\r1.tmp\r\n \r\n " + Command(1) + "\r\n \r\n \r\n " +
                                   c.result + "\r\n \r\n "
                             : RunReport(1, c.output, c.result);
    std::string expected = BuildReportHead() + RunReport(0, "converted\r\n", "Done!") + middle +
                           RunReport(2, "converted\r\n", "Done!") +
                           Summary(c.written ? 3 : 2, c.written ? 0 : 1, 0, 0);
    EXPECT_EQ(WholeQueueReport(), expected);
    RequestEvent closing = c.written ? RequestEvent{RequestEvent::CompletionNotice, "Done!"}
                                     : RequestEvent{RequestEvent::FailureNotice,
                                                    "2 of 3 tape images written"};
    EXPECT_EQ(Notices(), std::vector<RequestEvent>{closing});
    EXPECT_EQ(QueueRowAt(1).state, c.state);
    EXPECT_EQ(QueueRowAt(0).state, "written");
}

INSTANTIATE_TEST_SUITE_P(
    Results, QueueResultLine,
    testing::Values(
        ResultCase{"Written", Run(0, true), "converted\r\n", "Done!", true, "written"},
        ResultCase{"NotWritten", Run(3, false), "converted\r\n", "Destination file not written",
                   false, "not written: Destination file not written"},
        ResultCase{"CrashedAfterWriting", Run(0xC0000005, true), "converted\r\n",
                   "Converter crashed; destination file may be incomplete", false,
                   "crashed: Converter crashed; destination file may be incomplete"},
        ResultCase{"CrashedBeforeWriting", Run(0xC0000005, false), "converted\r\n",
                   "Converter crashed; destination file not written", false,
                   "crashed: Converter crashed; destination file not written"},
        ResultCase{"NotStarted", Failing(FailsWhen::AskingToStart, RunnerFailure::NotStarted), "",
                   "Can't start console app", false, "not written: Can't start console app"},
        // The runner starts the child off the window's thread: a failure
        // there comes as the run's end, and reads as one at once would.
        ResultCase{"NotStartedOnItsWay",
                   Failing(FailsWhen::StartingOffTheWindow, RunnerFailure::NotStarted), "",
                   "Can't start console app", false, "not written: Can't start console app"},
        ResultCase{"PipeNotMadeOnItsWay",
                   Failing(FailsWhen::StartingOffTheWindow, RunnerFailure::PipeNotMade), "",
                   "Can't open pipe", false, "not written: Can't open pipe"},
        // Its output goes, as a single run's does.
        ResultCase{"ReadFailed", Failing(FailsWhen::Reading, RunnerFailure::OutputNotRead), "",
                   "Can't read output of console app", false,
                   "not written: Can't read output of console app"}),
    RowName());

// Each check of a single run skips a recording with its reason in the pane;
// the later of two recordings that would make one tape image, whatever the
// case of their names, is skipped too. No notice but the closing one.
TEST_F(QueueRequestTest, RefusedAndDuplicateRecordingsAreSkippedWithTheirReason)
{
    state.queue.recordings = {
        Recording(0),
        L"T:\\caf\u00e9.wav",
        L"T:\\" + std::wstring(300, L'x') + L".wav",
        L"T:\\q\"uote.wav",
        L"T:\\R0.voc",
        L"T:\\same.cdt",
        Recording(1),
    };
    for (const std::wstring& recording : state.queue.recordings)
        MakeRecording(recording);
    Fake().files["T:\\same.cdt"] = {FileLook::File, 1, 5, 7, 1};
    FakeQueue().answer = ReplaceAnswer::Yes;

    DriveQueue(state, 0);

    EXPECT_EQ(FakeQueue().commandLines, (std::vector<std::string>{Command(0), Command(1)}));
    std::string longName = "T:\\" + std::string(300, 'x');
    std::string expected =
        BuildReportHead() + RunReport(0, "converted\r\n", "Done!") +
        SkippedReport("T:\\caf\xC3\xA9.wav", "T:\\caf\xC3\xA9.cdt", "T:\\caf\xC3\xA9.tmp",
                      "Unsupported character in source path") +
        SkippedReport(longName + ".wav", longName + ".cdt", longName + ".tmp",
                      "Source path too long") +
        SkippedReport("T:\\q\"uote.wav", "T:\\q\"uote.cdt", "T:\\q\"uote.tmp",
                      "Quotation mark in source path") +
        SkippedReport("T:\\R0.voc", "T:\\R0.cdt", "T:\\R0.tmp",
                      "Same tape image as an earlier recording") +
        SkippedReport("T:\\same.cdt", "T:\\same.cdt", "T:\\same.tmp",
                      "Source and destination are the same file") +
        RunReport(1, "converted\r\n", "Done!") + Summary(2, 0, 5, 0);
    EXPECT_EQ(WholeQueueReport(), expected);
    // The one existing file is the skipped recording itself: nothing to ask.
    EXPECT_TRUE(FakeQueue().questions.empty());
    EXPECT_EQ(Notices(), (std::vector<RequestEvent>{
                             {RequestEvent::FailureNotice, "2 of 7 tape images written"}}));
    // Skipped ones count as ended from the start.
    EXPECT_EQ(FakeQueue().progress.front(), 5);
}

// A refused recording's tape image is no other's: a later one may make it.
TEST_F(QueueRequestTest, ARefusedRecordingLeavesItsTapeImageToALaterOne)
{
    state.queue.recordings = {L"T:\\q\"uote.wav", L"T:\\q\"uote.voc"};
    for (const std::wstring& recording : state.queue.recordings)
        MakeRecording(recording);

    DriveQueue(state, 0);

    EXPECT_TRUE(FakeQueue().commandLines.empty());
    EXPECT_NE(WholeQueueReport().find("Skipped: Quotation mark in source path\r\n \r\n Source : "
                                      "T:\\q\"uote.voc"),
              std::string::npos);
    EXPECT_EQ(WholeQueueReport().find("Same tape image"), std::string::npos);
}

namespace {

struct ExistingCase {
    const char* name;
    int recordings;
    int existing;  // of the first recordings' tape images
    ReplaceAnswer answer;
    std::string question;
    std::vector<int> run;  // the recordings whose converters run
    RequestEvent closing;  // the closing notice, unless cancelled
};

void PrintTo(const ExistingCase& row, std::ostream* out)
{
    *out << row.name;
}

class ExistingImages : public QueueRequestTest, public testing::WithParamInterface<ExistingCase> {};

const RequestEvent kAllDone = {RequestEvent::CompletionNotice, "Done!"};

}  // namespace

TEST_P(ExistingImages, OneQuestionForThemAll)
{
    const ExistingCase& c = GetParam();
    for (int i = 0; i < c.existing; ++i)
        Fake().files[Image(i)] = {FileLook::File, 1, 99, 7, 1000u + i};
    FakeQueue().answer = c.answer;
    state.loaderIndex = 5;
    Load(c.recordings);

    DriveQueue(state, 18);

    EXPECT_EQ(FakeQueue().questions, std::vector<std::string>{c.question});
    std::vector<std::string> expectedRuns;
    for (int i : c.run)
        expectedRuns.push_back("varkelto.exe /slock1 \"T:\\r" + std::to_string(i) + ".wav\" \"" +
                               Image(i) + "\"");
    EXPECT_EQ(FakeQueue().commandLines, expectedRuns);
    if (c.answer == ReplaceAnswer::Cancel) {
        // Nothing started, nothing changed: not the Type row.
        EXPECT_TRUE(Fake().events.empty() ||
                    Fake().events.back().kind == RequestEvent::Stamp);
        EXPECT_EQ(QueueRowAt(0).state, "waiting");
        EXPECT_EQ(state.loaderIndex, 5);
        EXPECT_TRUE(FakeQueue().progress.empty());
        return;
    }
    EXPECT_EQ(state.loaderIndex, 18);
    for (int i = 0; i < c.recordings; ++i) {
        bool kept = c.answer == ReplaceAnswer::No && i < c.existing;
        EXPECT_EQ(Fake().files[Image(i)].size, kept ? 99u : 10u) << Image(i);
        std::string skip = "tmp file : T:\\r" + std::to_string(i) +
                           ".tmp\r\n \r\n Skipped: Tape image already exists\r\n";
        EXPECT_EQ(WholeQueueReport().find(skip) != std::string::npos, kept) << Image(i);
    }
    // Keeping one's own tape images is no failure.
    EXPECT_EQ(Notices(), std::vector<RequestEvent>{c.closing});
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ExistingImages,
    testing::Values(
        ExistingCase{"OneYes", 3, 1, ReplaceAnswer::Yes,
                     "T:\\r0.cdt already exists. Replace it?", {0, 1, 2}, kAllDone},
        ExistingCase{"TwoYes", 3, 2, ReplaceAnswer::Yes,
                     "2 tape images already exist:\nT:\\r0.cdt\nT:\\r1.cdt\nReplace them?",
                     {0, 1, 2}, kAllDone},
        ExistingCase{"TwoNo", 3, 2, ReplaceAnswer::No,
                     "2 tape images already exist:\nT:\\r0.cdt\nT:\\r1.cdt\nReplace them?", {2},
                     {RequestEvent::CompletionNotice, "1 of 3 tape images written"}},
        ExistingCase{"FiveNamed", 6, 5, ReplaceAnswer::Yes,
                     "5 tape images already exist:\nT:\\r0.cdt\nT:\\r1.cdt\nT:\\r2.cdt\n"
                     "T:\\r3.cdt\nT:\\r4.cdt\nReplace them?",
                     {0, 1, 2, 3, 4, 5}, kAllDone},
        ExistingCase{"SevenAndTwoMore", 8, 7, ReplaceAnswer::No,
                     "7 tape images already exist:\nT:\\r0.cdt\nT:\\r1.cdt\nT:\\r2.cdt\n"
                     "T:\\r3.cdt\nT:\\r4.cdt\nand 2 more\nReplace them?",
                     {7}, {RequestEvent::CompletionNotice, "1 of 8 tape images written"}},
        ExistingCase{"OneCancel", 3, 1, ReplaceAnswer::Cancel,
                     "T:\\r0.cdt already exists. Replace it?", {}, {}}),
    RowName());

namespace {

struct StopCase {
    const char* name;
    bool quitting;
    bool sessionEnds;
};

void PrintTo(const StopCase& row, std::ostream* out)
{
    *out << row.name;
}

class StopDuringQueue : public QueueRequestTest, public testing::WithParamInterface<StopCase> {};

}  // namespace

// Two of five have ended when the stop comes, two run, one never started.
// Finished tape images stay; a running one's new image goes, an older file
// it replaced stays; the pane marks each stopped and the one never started.
TEST_P(StopDuringQueue, KeepsWhatIsFinishedAndRemovesWhatIsPartial)
{
    const StopCase& c = GetParam();
    FakeQueue().atOnce = 2;
    Fake().files[Image(3)] = {FileLook::File, 1, 99, 7, 500};
    Load(5);
    FakeQueue().beforeEnd = [&](int ends) {
        if (ends != 2)
            return;
        Fake().quitting = c.quitting;
        if (c.sessionEnds) {
            EXPECT_TRUE(EndQueueForSessionEnd());
            // Cleaned up before the system ends the program.
            EXPECT_EQ(Fake().files.count(Image(2)), 0u);
        } else {
            StopQueue();
        }
    };

    DriveQueue(state, 0);

    EXPECT_EQ(Fake().files.count(Image(0)), 1u);
    EXPECT_EQ(Fake().files.count(Image(1)), 1u);
    EXPECT_EQ(Fake().files.count(Image(2)), 0u);
    EXPECT_EQ(Fake().files[Image(3)].lastWrite, FakeQueue().clock);
    EXPECT_EQ(Fake().files.count(Image(4)), 0u);
    EXPECT_EQ(FakeQueue().commandLines.size(), 4u);

    std::string expected =
        BuildReportHead() + RunReport(0, "converted\r\n", "Done!") +
        RunReport(1, "converted\r\n", "Done!") +
        RunReport(2, "converted\r\n", "Conversion stopped") +
        RunReport(3, "converted\r\n", "Conversion stopped; destination file incomplete") +
        "Source : T:\\r4.wav\r\n Destination : T:\\r4.cdt\r\n Switch : \r\n tmp file : "
        "T:\\r4.tmp\r\n \r\n Not started: conversions stopped\r\n \r\n " +
        Summary(2, 0, 0, 2, 1);
    EXPECT_EQ(WholeQueueReport(), expected);
    std::vector<RequestEvent> notices;
    if (!c.quitting)
        notices = {{RequestEvent::FailureNotice, "Conversions stopped: 2 of 5 tape images written"}};
    EXPECT_EQ(Notices(), notices);
    // The progress counts what ended, not what never started; once the
    // queue has ended, only what ended by itself.
    EXPECT_EQ(FakeQueue().progress.back(), 4);
    EXPECT_EQ(FakeQueue().endedByThemselves, 2);
}

// r0's tape image was deleted and a file of the user's made at its name,
// with the index the file system gave r0's before (as Wine does) and the
// same times: it stays; r1's partial image goes.
TEST_P(StopDuringQueue, KeepsWhatCameToANameThatLeft)
{
    const StopCase& c = GetParam();
    FakeQueue().atOnce = 2;
    Load(2);
    FakeQueue().beforeEnd = [&](int) {
        NameLeaves(Image(0));
        Fake().quitting = c.quitting;
        if (c.sessionEnds)
            EXPECT_TRUE(EndQueueForSessionEnd());
        else
            StopQueue();
    };

    DriveQueue(state, 0);

    EXPECT_EQ(Fake().files.count(Image(0)), 1u);
    EXPECT_EQ(Fake().files.count(Image(1)), 0u);
    std::string stopped =
        RunReport(0, "converted\r\n", "Conversion stopped; destination file incomplete");
    EXPECT_NE(WholeQueueReport().find(stopped), std::string::npos) << WholeQueueReport();
}

INSTANTIATE_TEST_SUITE_P(Ends, StopDuringQueue,
                         testing::Values(StopCase{"Stop", false, false},
                                         StopCase{"Quit", true, false},
                                         StopCase{"SessionEnd", true, true}),
                         RowName());

// The session ends while r0's converter writes and r1's has ended by
// itself, its end not yet told: r0's partial image goes, once nothing of the
// stopped converters can hold it any more; r1's finished one stays.
TEST_F(QueueRequestTest, SessionEndKeepsTheImageOfAConverterThatHadEnded)
{
    FakeQueue().atOnce = 2;
    FakeQueue().runs[1].endedByItself = true;
    Load(2);
    FakeQueue().beforeEnd = [&](int ends) {
        if (ends != 0)
            return;
        Fake().quitting = true;
        Fake().events.clear();
        EXPECT_TRUE(EndQueueForSessionEnd());
        EXPECT_EQ(Fake().files.count(Image(0)), 0u);
        EXPECT_EQ(Fake().files.count(Image(1)), 1u) << "a finished tape image went";
        std::vector<RequestEvent> stopAndRemove;
        for (const RequestEvent& event : Fake().events)
            if (event.kind == RequestEvent::Stop || event.kind == RequestEvent::Remove)
                stopAndRemove.push_back(event);
        std::vector<RequestEvent> inOrder = {{RequestEvent::Stop, "awaited"},
                                             {RequestEvent::Remove, Image(0)}};
        EXPECT_EQ(stopAndRemove, inOrder);
    };

    DriveQueue(state, 0);

    EXPECT_NE(WholeQueueReport().find(RunReport(1, "converted\r\n", "Done!")), std::string::npos)
        << WholeQueueReport();
}

TEST_F(QueueRequestTest, NoQueueRunningHasNothingToStop)
{
    EXPECT_FALSE(QueueInProgress());
    EXPECT_FALSE(EndQueueForSessionEnd());
    StopQueue();
    EXPECT_FALSE(FakeQueue().stopAsked);
}

// A start only asks for the converter, which starts off the window's
// thread: Go asks for as many as may run at once, never more, and the
// window is told once that the last run has ended.
TEST_F(QueueRequestTest, GoAsksForEveryStartThatFitsAtOnce)
{
    FakeQueue().atOnce = 4;
    Load(9);
    QueueRequest(state, 0);
    EXPECT_EQ(FakeQueue().running.size(), 4u);

    DriveStartedQueue();

    EXPECT_EQ(FakeQueue().commandLines.size(), 9u);
    for (int running : FakeQueue().runningAtEnd)
        EXPECT_LE(running, 4);
    EXPECT_EQ(FakeQueue().runsEndedTold, 1);
    EXPECT_EQ(Notices(), (std::vector<RequestEvent>{{RequestEvent::CompletionNotice, "Done!"}}));
}

// A stop with 1,000 waiting: the running ones are stopped, the rest marked
// "not started" in one pass, and the queue's end follows the last stopped
// run's; no converter starts after the stop.
TEST_F(QueueRequestTest, AStopMarksWhatNeverStartedInOnePass)
{
    FakeQueue().atOnce = 4;
    Load(1000);
    FakeQueue().beforeEnd = [&](int ends) {
        if (ends == 0)
            StopQueue();
    };

    DriveQueue(state, 0);

    EXPECT_EQ(FakeQueue().commandLines.size(), 4u);
    for (int row : {0, 1, 2, 3})
        EXPECT_EQ(QueueRowAt(row).state, "stopped") << row;
    for (int row : {4, 500, 999})
        EXPECT_EQ(QueueRowAt(row).state, "not started") << row;
    EXPECT_EQ(FirstUnfinishedRow(), -1);
    EXPECT_EQ(FakeQueue().runsEndedTold, 1);
    // The stop left nothing behind: what the user asked for.
    EXPECT_EQ(Notices(), (std::vector<RequestEvent>{
                             {RequestEvent::CompletionNotice,
                              "Conversions stopped: 0 of 1000 tape images written"}}));
    EXPECT_NE(WholeQueueReport().find("Tape images: 0 written, 0 not written, 0 skipped, "
                                      "4 stopped, 996 not started"),
              std::string::npos);
}

// The rows before Go are the loaded queue, each waiting; a row changes as
// its run starts and ends; the model stays after the queue.
TEST_F(QueueRequestTest, RowsFollowTheQueueAndStayAfterIt)
{
    Load(2);
    LoadQueueModel(state.queue);
    ASSERT_EQ(QueueRows(), 2);
    EXPECT_EQ(QueueRowAt(1).recording, Recording(1));
    EXPECT_EQ(QueueRowAt(1).image, L"T:\\r1.cdt");
    EXPECT_EQ(QueueRowAt(1).state, "waiting");
    EXPECT_TRUE(RecordingReport(1).empty());
    EXPECT_EQ(FirstUnfinishedRow(), 0);
    FakeQueue().beforeEnd = [&](int ends) {
        if (ends == 0) {
            EXPECT_EQ(QueueRowAt(0).state, "converting");
            EXPECT_TRUE(QueueRowAt(0).running);
        }
    };

    DriveQueue(state, 0);

    EXPECT_EQ(FakeQueue().rowsChanged, (std::vector<int>{0, 1, 0, 1}));
    EXPECT_EQ(QueueRows(), 2);
    EXPECT_EQ(QueueRowAt(0).state, "written");
    EXPECT_TRUE(QueueRowAt(0).finished);
    EXPECT_EQ(RecordingReport(0), RunReport(0, "converted\r\n", "Done!"));
}

// Two recordings make one tape image when its folder is one folder, however
// named, and its name is the same but for case: the later is skipped.
TEST_F(QueueRequestTest, OneTapeImageByAnyNameIsMadeByOneRun)
{
    FakeQueue().sameFolders[L"T:\\LINK\\"] = L"T:\\TAPES\\";
    state.queue.recordings = {L"T:\\tapes\\b.wav", L"T:\\TAPES\\B.voc", L"T:\\link\\b.csw",
                              L"T:\\link\\c.wav", L"T:\\other\\b.iff"};
    for (const std::wstring& recording : state.queue.recordings)
        MakeRecording(recording);

    DriveQueue(state, 0);

    EXPECT_EQ(FakeQueue().commandLines,
              (std::vector<std::string>{"varkelto.exe  \"T:\\tapes\\b.wav\" \"T:\\tapes\\b.cdt\"",
                                        "varkelto.exe  \"T:\\link\\c.wav\" \"T:\\link\\c.cdt\"",
                                        "varkelto.exe  \"T:\\other\\b.iff\" \"T:\\other\\b.cdt\""}));
    for (std::string later : {"T:\\TAPES\\B.voc", "T:\\link\\b.csw"}) {
        std::string stem = later.substr(0, later.size() - 4);
        EXPECT_NE(WholeQueueReport().find(SkippedReport(later, stem + ".cdt", stem + ".tmp",
                                                 "Same tape image as an earlier recording")),
                  std::string::npos)
            << later << " in " << WholeQueueReport();
    }
    EXPECT_NE(WholeQueueReport().find(Summary(3, 0, 2, 0)), std::string::npos);
    EXPECT_EQ(FakeQueue().folderLooks, 4) << "each folder as spelled once";
}

// A recording deleted, renamed or made a folder since it was loaded is
// skipped, and makes no tape image that a later one could not.
TEST_F(QueueRequestTest, ARecordingGoneOrMadeAFolderIsSkipped)
{
    state.queue.recordings = {Recording(0), L"T:\\gone.wav", L"T:\\folder.wav", L"T:\\gone.voc"};
    MakeRecording(Recording(0));
    MakeRecording(L"T:\\gone.voc");
    FakeQueue().folders.insert("T:\\folder.wav");
    Fake().files["T:\\folder.wav"] = {FileLook::Other};

    DriveQueue(state, 0);

    EXPECT_EQ(FakeQueue().commandLines,
              (std::vector<std::string>{Command(0),
                                        "varkelto.exe  \"T:\\gone.voc\" \"T:\\gone.cdt\""}));
    std::string pane = WholeQueueReport();
    EXPECT_NE(pane.find(SkippedReport("T:\\gone.wav", "T:\\gone.cdt", "T:\\gone.tmp",
                                      "Recording not found")),
              std::string::npos)
        << pane;
    EXPECT_NE(pane.find(SkippedReport("T:\\folder.wav", "T:\\folder.cdt", "T:\\folder.tmp",
                                      "Source is a folder, not a file")),
              std::string::npos)
        << pane;
    EXPECT_EQ(Notices(), (std::vector<RequestEvent>{
                             {RequestEvent::FailureNotice, "2 of 4 tape images written"}}));
}

namespace {

// r1's tape image, as it was at Go and as it is when its converter is about
// to start, r0's converter running meanwhile.
struct AppearedCase {
    const char* name;
    FileStamp atGo;
    FileStamp atStart;
    bool runs;
    // The name was removed or renamed away since Go.
    bool nameLeft = false;
};

void PrintTo(const AppearedCase& row, std::ostream* out)
{
    *out << row.name;
}

class ImageAtStart : public QueueRequestTest, public testing::WithParamInterface<AppearedCase> {};

const FileStamp kNone;
const FileStamp kAgreed = {FileLook::File, 3, 99, 7, 500, 0, 2};
const FileStamp kAgreedCreationIsWrite = {FileLook::File, 3, 99, 7, 500, 0, 3};

}  // namespace

TEST_P(ImageAtStart, IsReplacedOnlyIfTheUserAgreed)
{
    const AppearedCase& c = GetParam();
    FakeQueue().atOnce = 1;
    Load(3);
    if (c.atGo.look != FileLook::Absent)
        Fake().files[Image(1)] = c.atGo;
    FakeQueue().beforeEnd = [&](int ends) {
        if (ends != 0)
            return;
        if (c.nameLeft)
            NameLeaves(Image(1));
        if (c.atStart.look == FileLook::Absent)
            Fake().files.erase(Image(1));
        else
            Fake().files[Image(1)] = c.atStart;
    };

    DriveQueue(state, 0);
    EXPECT_EQ(OpenWatches(), 0);

    std::vector<std::string> started = {Command(0), Command(1), Command(2)};
    if (!c.runs) {
        started.erase(started.begin() + 1);
        EXPECT_EQ(Fake().files[Image(1)].size, c.atStart.size) << "replaced";
        EXPECT_NE(WholeQueueReport().find(SkippedReport("T:\\r1.wav", Image(1), "T:\\r1.tmp",
                                                 "Tape image appeared after Go")),
                  std::string::npos)
            << WholeQueueReport();
        EXPECT_EQ(Notices(), (std::vector<RequestEvent>{
                                 {RequestEvent::FailureNotice, "2 of 3 tape images written"}}));
    }
    EXPECT_EQ(FakeQueue().commandLines, started);
    EXPECT_EQ(FakeQueue().progress.back(), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Looks, ImageAtStart,
    testing::Values(
        AppearedCase{"AbsentThroughout", kNone, kNone, true},
        AppearedCase{"AppearedAfterGo", kNone, {FileLook::File, 4, 12, 7, 501, 0, 4}, false},
        AppearedCase{"SomethingAppeared", kNone, {FileLook::Other}, false},
        AppearedCase{"AgreedAndThere", kAgreed, kAgreed, true},
        AppearedCase{"AgreedAndWrittenOn", kAgreed, {FileLook::File, 5, 120, 7, 500, 0, 2}, true},
        AppearedCase{"AgreedAndGone", kAgreed, kNone, true},
        // The file system gave the new file the old one's index.
        AppearedCase{"AgreedOneMadeAnew", kAgreed, {FileLook::File, 5, 12, 7, 500, 0, 5}, false},
        AppearedCase{"AgreedOneWithoutIdentityChanged", {FileLook::File, 3, 99, 0, 0, 0, 2},
                     {FileLook::File, 5, 12, 0, 0, 0, 2}, false},
        // Where the creation time follows every write (Wine's), only the
        // name's history tells the file made anew from the one agreed to.
        AppearedCase{"AgreedOneMadeAnewWhereCreationFollowsWrites", kAgreedCreationIsWrite,
                     {FileLook::File, 6, 12, 7, 500, 0, 6}, false, true},
        AppearedCase{"AgreedWrittenOnWhereCreationFollowsWrites", kAgreedCreationIsWrite,
                     {FileLook::File, 6, 120, 7, 500, 0, 6}, true},
        AppearedCase{"AgreedOneGoneAndNothingThere", kAgreedCreationIsWrite, kNone, true, true}),
    RowName());

namespace {

// How a stop met the queue's two converters: each had ended by itself, or was
// cut short leaving nothing or a partial image, or had not written.
struct LateStopCase {
    const char* name;
    FakeRun second;
    int atOnce;
    RequestEvent closing;
    std::string summary;
};

void PrintTo(const LateStopCase& row, std::ostream* out)
{
    *out << row.name;
}

class StopMeetsQueue : public QueueRequestTest, public testing::WithParamInterface<LateStopCase> {};

FakeRun EndedByItself(bool writesTape)
{
    FakeRun run;
    run.endedByItself = true;
    run.writesTape = writesTape;
    return run;
}

}  // namespace

// The closing notice follows what the stop did: one that ended no run and
// kept none from starting leaves the queue's own verdict; a stop that left
// nothing behind is information, as a single run's is.
TEST_P(StopMeetsQueue, TheClosingNoticeFollowsWhatHappened)
{
    const LateStopCase& c = GetParam();
    FakeQueue().atOnce = c.atOnce;
    FakeQueue().runs[0] = EndedByItself(true);
    FakeQueue().runs[1] = c.second;
    Load(2);
    FakeQueue().beforeEnd = [](int ends) {
        if (ends == 0)
            StopQueue();
    };

    DriveQueue(state, 0);

    EXPECT_EQ(Notices(), std::vector<RequestEvent>{c.closing});
    EXPECT_NE(WholeQueueReport().find(c.summary), std::string::npos) << WholeQueueReport();
}

INSTANTIATE_TEST_SUITE_P(
    Stops, StopMeetsQueue,
    testing::Values(
        LateStopCase{"AfterBothEnded", EndedByItself(true), 2,
                     {RequestEvent::CompletionNotice, "Done!"}, Summary(2, 0, 0, 0)},
        LateStopCase{"AfterBothEndedOneNotWritten", EndedByItself(false), 2,
                     {RequestEvent::FailureNotice, "1 of 2 tape images written"},
                     Summary(1, 1, 0, 0)},
        LateStopCase{"CutOneShort", Run(0, true), 2,
                     {RequestEvent::CompletionNotice,
                      "Conversions stopped: 1 of 2 tape images written"},
                     Summary(1, 0, 0, 1)},
        LateStopCase{"KeptOneFromStarting", EndedByItself(true), 1,
                     {RequestEvent::CompletionNotice,
                      "Conversions stopped: 1 of 2 tape images written"},
                     Summary(1, 0, 0, 0, 1)}),
    RowName());

namespace {

TapeImageSummary ReadImage(std::size_t blocks, std::uint64_t dataBytes, std::uint64_t seconds,
                           std::uint64_t checks, std::vector<std::size_t> badBlocks)
{
    TapeImageSummary image = HeaderOnlyImage();
    image.blocks = blocks;
    image.dataBytes = dataBytes;
    image.pulseTStates = seconds * 3500000;
    image.checks = checks;
    image.badChecks = badBlocks.size();
    image.badBlocks = badBlocks;
    return image;
}

TapeImageSummary Unread(TapeVerdict verdict, std::size_t stoppedAtBlock)
{
    TapeImageSummary image;
    image.verdict = verdict;
    image.stoppedAtBlock = stoppedAtBlock;
    return image;
}

struct WrittenImageCase {
    const char* name;
    TapeImageSummary image;
    bool readable;
    unsigned long exitCode;
    std::string result;
    std::string imageLine;
    std::string state;
    std::vector<std::string> columns;  // Blocks, Data, Length, Checks
};

void PrintTo(const WrittenImageCase& row, std::ostream* out)
{
    *out << row.name;
}

class QueueWrittenImage : public QueueRequestTest,
                          public testing::WithParamInterface<WrittenImageCase> {};

}  // namespace

// What a written tape image holds stands right under its result line and in
// its row; one that is no good tape is still written, and its state says why.
TEST_P(QueueWrittenImage, ShowsWhatItHoldsUnderTheResultLineAndInItsRow)
{
    const WrittenImageCase& c = GetParam();
    FakeQueue().runs[0].image = c.image;
    FakeQueue().runs[0].imageReadable = c.readable;
    FakeQueue().runs[0].exitCode = c.exitCode;
    Load(1);

    DriveQueue(state, 0);

    EXPECT_EQ(RecordingReport(0), RunReport(0, "converted\r\n", c.result, c.imageLine));
    QueueRow row = QueueRowAt(0);
    EXPECT_EQ(row.state, c.state);
    EXPECT_EQ((std::vector<std::string>{row.blocks, row.data, row.length, row.checks}), c.columns);
}

INSTANTIATE_TEST_SUITE_P(
    Images, QueueWrittenImage,
    testing::Values(
        WrittenImageCase{"GoodChecks", ReadImage(14, 48213, 185, 38, {}), true, 0, "Done!",
                         " Tape image: 14 blocks, 48213 bytes of data, 3:05, 38 checks good",
                         "written", {"14", "48213", "3:05", "38 good"}},
        WrittenImageCase{"BadChecks", ReadImage(14, 48213, 185, 38, {5, 9}), true, 0, "Done!",
                         " Tape image: 14 blocks, 48213 bytes of data, 3:05, 2 of 38 checks bad "
                         "(blocks 5, 9)",
                         "written: checks bad", {"14", "48213", "3:05", "2 of 38 bad"}},
        WrittenImageCase{"Unchecked", ReadImage(3, 512, 7, 0, {}), true, 0, "Done!",
                         " Tape image: 3 blocks, 512 bytes of data, 0:07, unchecked", "written",
                         {"3", "512", "0:07", "unchecked"}},
        WrittenImageCase{"NotATapeImage", Unread(TapeVerdict::NotATapeImage, 0), true, 0, "Done!",
                         " Tape image: not a tape image", "written: not a tape image",
                         {"", "", "", ""}},
        WrittenImageCase{"CutShort", Unread(TapeVerdict::CutShort, 12), true, 0, "Done!",
                         " Tape image: cut short in block 12",
                         "written: cut short in block 12", {"", "", "", ""}},
        WrittenImageCase{"NotReadable", HeaderOnlyImage(), false, 0, "Done!",
                         " Tape image: could not be read", "written: could not be read",
                         {"", "", "", ""}},
        // A crash says so in its state; the columns still show what it left.
        WrittenImageCase{"CrashedAfterWriting", Unread(TapeVerdict::CutShort, 2), true,
                         0xC0000005, "Converter crashed; destination file may be incomplete",
                         " Tape image: cut short in block 2",
                         "crashed: Converter crashed; destination file may be incomplete",
                         {"", "", "", ""}}),
    RowName());

// A stopped run's image is no result: neither the line nor the columns.
TEST_F(QueueRequestTest, StoppedRunHasNoTapeImageLine)
{
    FakeQueue().runs[0].image = ReadImage(1, 10, 1, 1, {});
    FakeQueue().beforeEnd = [](int) { StopQueue(); };
    Load(1);

    DriveQueue(state, 0);

    EXPECT_EQ(RecordingReport(0).find("Tape image:"), std::string::npos) << RecordingReport(0);
    EXPECT_EQ(QueueRowAt(0).blocks, "");
    for (const RequestEvent& event : Fake().events)
        EXPECT_NE(event.kind, RequestEvent::Summarise) << event.text;
}
