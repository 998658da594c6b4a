// "Every loader" through the queue's model: each recording tried with every
// loader, the best try's image in place of the tape image, every other try's
// image gone, also after a stop and at the session's end.

#include "conversion/queue_request.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "conversion/loader_table.h"
#include "conversion/loader_trial.h"
#include "conversion/report.h"
#include "fake_queue_platform.h"
#include "fake_request_platform.h"
#include "row_name.h"

namespace {

TapeImageSummary Image(std::uint64_t dataBytes, std::uint64_t badChecks)
{
    TapeImageSummary image = HeaderOnlyImage();
    image.blocks = 2;
    image.dataBytes = dataBytes;
    image.checks = 4;
    image.badChecks = badChecks;
    if (badChecks > 0)
        image.badBlocks = {2};
    return image;
}

TapeImageSummary Unread(TapeVerdict verdict)
{
    TapeImageSummary image;
    image.verdict = verdict;
    image.stoppedAtBlock = verdict == TapeVerdict::CutShort ? 1 : 0;
    return image;
}

PathField Exact(const char* text)
{
    PathField field = {"", AnsiForm::Exact};
    CopyText(field.text, text);
    return field;
}

// The names of the files the fake holds.
std::set<std::string> Files()
{
    std::set<std::string> names;
    for (const auto& file : Fake().files)
        names.insert(file.first);
    return names;
}

std::vector<std::string> Notices()
{
    std::vector<std::string> notices;
    for (const RequestEvent& event : Fake().events)
        if (event.kind == RequestEvent::FailureNotice || event.kind == RequestEvent::CompletionNotice)
            notices.push_back(event.text);
    return notices;
}

class EveryLoader : public testing::Test {
protected:
    void SetUp() override
    {
        ResetFake();
        ResetFakeQueue();
        Fake().filesByName = true;
        FakeQueue().atOnce = 4;
        for (int entry = 0; entry < 2 * kLoaderCount; ++entry)
            FakeQueue().runs[entry].writesTape = false;
    }
    void TearDown() override
    {
        EXPECT_EQ(Fake().outputsHeld, 0) << "converter output not released";
        EXPECT_FALSE(QueueInProgress());
        EXPECT_EQ(FakeQueue().startsUnwatched, 0) << "a try started before its watch";
        EXPECT_EQ(OpenWatches(), 0);
    }

    // The try of `recording` (0 or 1) with LoaderTable row `row` writes `image`.
    void Writes(int recording, int row, const TapeImageSummary& image)
    {
        FakeRun& run = FakeQueue().runs[recording * kLoaderCount + row];
        run.writesTape = true;
        run.image = image;
    }

    // Some loaders read nothing, some read with bad checks or not at all;
    // row 9 reads the most data with every check good.
    void SomeLoadersRead(int recording)
    {
        Writes(recording, 3, Image(1000, 1));
        Writes(recording, 7, Image(500, 0));
        Writes(recording, 9, Image(800, 0));
        Writes(recording, 12, Unread(TapeVerdict::NotATapeImage));
        Writes(recording, 15, Unread(TapeVerdict::CutShort));
    }

    void GoWithOne()
    {
        SingleRequest(state, Exact("T:\\r0.wav"), Exact("T:\\r0.cdt"), L"T:\\r0.wav", L"T:\\r0.cdt",
                      kEveryLoaderRow);
        DriveStartedQueue();
    }

    AppState state;
};

}  // namespace

// Every loader tried once, each writing beside the tape image under its own
// name; the best takes the tape image's name, the rest are gone; the list
// ranks the tries, the winner first and marked; the Type list selects it.
TEST_F(EveryLoader, KeepsTheBestTryAndNothingElse)
{
    SomeLoadersRead(0);

    GoWithOne();

    ASSERT_EQ(FakeQueue().commandLines.size(), static_cast<std::size_t>(kLoaderCount));
    EXPECT_EQ(FakeQueue().commandLines[0], "varkelto.exe  \"T:\\r0.wav\" \"T:\\r0 (none).cdt\"");
    EXPECT_EQ(FakeQueue().commandLines[9], std::string("varkelto.exe ") + LoaderTable[9].switchText +
                                               " \"T:\\r0.wav\" \"T:\\r0 (" +
                                               (LoaderTable[9].switchText + 1) + ").cdt\"");
    EXPECT_EQ(Files(), (std::set<std::string>{"T:\\r0.cdt"}));
    EXPECT_EQ(Fake().tapeImages["T:\\r0.cdt"].dataBytes, 800u);
    EXPECT_EQ(Notices(), std::vector<std::string>{BestLoaderNotice(9)});
    EXPECT_EQ(FakeQueue().bestLoaderShown, 9);
    EXPECT_EQ(state.loaderIndex, kEveryLoaderRow);

    ASSERT_EQ(QueueRows(), kLoaderCount);
    std::vector<int> ranked;
    for (int row = 0; row < QueueRows(); ++row)
        ranked.push_back(QueueRowAt(row).entry);
    std::vector<int> expected = {9, 7, 3, 12, 15, 0, 1, 2, 4, 5, 6, 8, 10, 11, 13, 14, 16, 17, 18, 19, 20, 21};
    EXPECT_EQ(ranked, expected);
    EXPECT_EQ(QueueRowAt(0).loader, TryRowText(9, true));
    EXPECT_EQ(QueueRowAt(1).loader, TryRowText(7, false));
    EXPECT_EQ(QueueRowAt(2).state, "written: checks bad");
    EXPECT_EQ(QueueRowAt(3).state, "written: not a tape image");
    EXPECT_EQ(QueueRowAt(0).data, "800");

    std::string report = WholeQueueReport();
    std::string ending = BestLoaderNotice(9) +
                         "\r\n Tape image: 2 blocks, 800 bytes of data, 0:00, 4 checks good\r\n \r\n "
                         "Tape images: 1 written, 0 not written, 0 skipped, 0 stopped, 0 not started";
    ASSERT_GE(report.size(), ending.size());
    EXPECT_EQ(report.substr(report.size() - ending.size()), ending);
    // Each try's report in the table's order, each with its result line.
    EXPECT_LT(report.find("(none).cdt"), report.find(std::string("(") + (LoaderTable[9].switchText + 1)));
}

TEST_F(EveryLoader, SaysSoWhenNoLoaderGaveAReadableImage)
{
    Writes(0, 12, Unread(TapeVerdict::NotATapeImage));
    Writes(0, 15, Unread(TapeVerdict::CutShort));

    GoWithOne();

    EXPECT_EQ(Files(), std::set<std::string>());
    EXPECT_EQ(Notices(), std::vector<std::string>{"No loader gave a readable tape image"});
    EXPECT_EQ(FakeQueue().bestLoaderShown, -1);
}

// A stop leaves no try's image, finished or not, and no tape image: not
// every loader was tried.
TEST_F(EveryLoader, StopLeavesNoTryImage)
{
    SomeLoadersRead(0);
    FakeQueue().beforeEnd = [](int ends) {
        if (ends == 10)
            StopQueue();
    };

    GoWithOne();

    EXPECT_EQ(Files(), std::set<std::string>());
    EXPECT_EQ(Notices(), std::vector<std::string>{"Conversions stopped: 0 of 1 tape images written"});
    EXPECT_EQ(FakeQueue().bestLoaderShown, -1);
}

namespace {

// How a recording's tries come to their end, at the tenth converter's end.
struct TriesEnding {
    const char* name;
    void (*atTheTenthEnd)();
    bool winnerPut;  // the best try's image takes the tape image's name
};

void PrintTo(const TriesEnding& row, std::ostream* out)
{
    *out << row.name;
}

class EveryLoaderEnding : public EveryLoader, public testing::WithParamInterface<TriesEnding> {};

}  // namespace

// A losing try's image was deleted and a file of the user's made at its
// name, with the old one's index: it stays; every other losing try's image
// goes.
TEST_P(EveryLoaderEnding, LeavesAFileMadeAtATrysNameThatLeft)
{
    SomeLoadersRead(0);
    std::string trysName = std::string("T:\\r0 (") + (LoaderTable[3].switchText + 1) + ").cdt";
    FakeQueue().beforeEnd = [&](int ends) {
        if (ends == 0)
            NameLeaves(trysName);
        if (ends == 10)
            GetParam().atTheTenthEnd();
    };

    GoWithOne();

    std::set<std::string> left = {trysName};
    if (GetParam().winnerPut)
        left.insert("T:\\r0.cdt");
    EXPECT_EQ(Files(), left);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, EveryLoaderEnding,
    testing::Values(TriesEnding{"TheTriesEnd", [] {}, true},
                    TriesEnding{"Stop", [] { StopQueue(); }, false},
                    TriesEnding{"SessionEnd",
                                [] {
                                    Fake().quitting = true;
                                    EXPECT_TRUE(EndQueueForSessionEnd());
                                },
                                false}),
    RowName());

// The session's end cleans up at once, before the program is ended.
TEST_F(EveryLoader, SessionEndLeavesNoTryImage)
{
    SomeLoadersRead(0);
    FakeQueue().beforeEnd = [](int ends) {
        if (ends == 10) {
            EXPECT_TRUE(EndQueueForSessionEnd());
            EXPECT_EQ(Files(), std::set<std::string>());
            Fake().quitting = true;
        }
    };

    GoWithOne();

    EXPECT_EQ(Files(), std::set<std::string>());
    EXPECT_EQ(Notices(), std::vector<std::string>());
}

// An existing tape image is replaced only after Yes to the single run's
// question, and not asked about again once agreed to in the save picker.
TEST_F(EveryLoader, ExistingTapeImageIsReplacedOnlyAfterYes)
{
    SomeLoadersRead(0);
    Fake().files["T:\\r0.cdt"] = {FileLook::File, 1, 10, 7, 1};

    FakeQueue().agreesToReplace = false;
    GoWithOne();
    EXPECT_EQ(FakeQueue().questions, std::vector<std::string>{"T:\\r0.cdt already exists. Replace it?"});
    EXPECT_TRUE(FakeQueue().commandLines.empty());
    EXPECT_EQ(Fake().files["T:\\r0.cdt"].index, 1u);
    EXPECT_EQ(Notices(), std::vector<std::string>());

    FakeQueue().agreesToReplace = true;
    FakeQueue().runsEndedTold = 0;  // the loop counts the ends of this Go
    GoWithOne();
    EXPECT_EQ(FakeQueue().commandLines.size(), static_cast<std::size_t>(kLoaderCount));
    EXPECT_EQ(Files(), (std::set<std::string>{"T:\\r0.cdt"}));
    EXPECT_EQ(Fake().tapeImages["T:\\r0.cdt"].dataBytes, 800u);

    state.replaceAgreed = true;
    FakeQueue().questions.clear();
    FakeQueue().runsEndedTold = 0;
    GoWithOne();
    EXPECT_EQ(FakeQueue().questions, std::vector<std::string>());
    EXPECT_EQ(FakeQueue().commandLines.size(), static_cast<std::size_t>(2 * kLoaderCount));
}

// A file that came to the tape image's name while the tries ran is
// another program's: it stays, and no try's image is kept.
TEST_F(EveryLoader, TapeImageThatAppearedAfterGoIsNeverReplaced)
{
    SomeLoadersRead(0);
    FakeQueue().beforeEnd = [](int ends) {
        if (ends == 10)
            Fake().files["T:\\r0.cdt"] = {FileLook::File, 1, 10, 7, 1};
    };

    GoWithOne();

    EXPECT_EQ(Files(), (std::set<std::string>{"T:\\r0.cdt"}));
    EXPECT_EQ(Fake().files["T:\\r0.cdt"].index, 1u);
    EXPECT_EQ(Notices(), std::vector<std::string>{"Tape image appeared after Go"});
    EXPECT_EQ(FakeQueue().bestLoaderShown, -1);
}

// With a queue each recording is tried with every loader, and its one row
// names its winner.
TEST_F(EveryLoader, EachRecordingOfAQueueKeepsItsOwnBest)
{
    SomeLoadersRead(0);
    Writes(1, 20, Image(300, 0));
    state.queue.recordings = {L"T:\\r0.wav", L"T:\\r1.wav"};
    for (const char* recording : {"T:\\r0.wav", "T:\\r1.wav"})
        Fake().files[recording] = {FileLook::File, 1, 1000, 7, 900, 0, 1};

    DriveQueue(state, kEveryLoaderRow);

    EXPECT_EQ(FakeQueue().commandLines.size(), static_cast<std::size_t>(2 * kLoaderCount));
    EXPECT_EQ(Files(), (std::set<std::string>{"T:\\r0.cdt", "T:\\r0.wav", "T:\\r1.cdt",
                                              "T:\\r1.wav"}));
    ASSERT_EQ(QueueRows(), 2);
    EXPECT_EQ(QueueRowAt(0).state, "written by " + TryRowText(9, false));
    EXPECT_EQ(QueueRowAt(1).state, "written by " + TryRowText(20, false));
    EXPECT_EQ(QueueRowAt(1).data, "300");
    EXPECT_EQ(Notices(), std::vector<std::string>{"Done!"});
    EXPECT_EQ(FakeQueue().bestLoaderShown, -1);
}
