#include "conversion/loader_trial.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "conversion/user_texts.h"
#include "fake_request_platform.h"
#include "row_name.h"

namespace {

// A try that wrote an image holding these figures.
LoaderTry Image(TapeVerdict verdict, std::uint64_t badChecks, std::uint64_t dataBytes)
{
    LoaderTry image;
    image.wroteImage = true;
    image.image.verdict = verdict;
    image.image.badChecks = badChecks;
    image.image.checks = badChecks + 10;
    image.image.dataBytes = dataBytes;
    return image;
}

LoaderTry Read(std::uint64_t badChecks, std::uint64_t dataBytes)
{
    return Image(TapeVerdict::Read, badChecks, dataBytes);
}

struct RankingCase {
    const char* name;
    std::map<int, LoaderTry> tries;  // by row; every other row wrote no image
    std::vector<int> first;          // the order begins so; the tries without an image follow
    int winner;
};

void PrintTo(const RankingCase& row, std::ostream* out)
{
    *out << row.name;
}

class LoaderRankings : public testing::TestWithParam<RankingCase> {};

}  // namespace

TEST_P(LoaderRankings, RankTheTriesAndNameTheWinner)
{
    const RankingCase& c = GetParam();
    LoaderTries tries;
    for (const auto& [row, loaderTry] : c.tries)
        tries[row] = loaderTry;
    std::vector<int> expected = c.first;
    for (int row = 0; row < kLoaderCount; ++row)
        if (c.tries.count(row) == 0)
            expected.push_back(row);

    LoaderRanking ranking = RankLoaderTries(tries);

    EXPECT_EQ(ranking.order, expected);
    EXPECT_EQ(ranking.winner, c.winner);
}

INSTANTIATE_TEST_SUITE_P(
    Tries, LoaderRankings,
    testing::Values(
        RankingCase{"NoImageAtAll", {}, {}, kNoWinner},
        RankingCase{"OneImage", {{18, Read(0, 500)}}, {18}, 18},
        RankingCase{"NoneCanWin", {{0, Read(0, 500)}, {5, Read(1, 900)}}, {0, 5}, 0},
        RankingCase{"ReadableBeforeFewerBadChecks",
                    {{3, Image(TapeVerdict::CutShort, 0, 9000)}, {10, Read(5, 10)}}, {10, 3}, 10},
        RankingCase{"ReadableBeforeAnUnknownBlock",
                    {{2, Image(TapeVerdict::UnknownBlock, 0, 9000)}, {21, Read(0, 1)}}, {21, 2},
                    21},
        RankingCase{"FewerBadChecksBeforeMoreData", {{1, Read(1, 9000)}, {2, Read(0, 10)}},
                    {2, 1}, 2},
        RankingCase{"MoreDataFirst", {{4, Read(2, 100)}, {9, Read(2, 200)}}, {9, 4}, 9},
        RankingCase{"TheTablesOrderLast",
                    {{18, Read(1, 300)}, {7, Read(1, 300)}, {12, Read(1, 300)}}, {7, 12, 18}, 7},
        RankingCase{"AllTieBreaksAtOnce",
                    {{0, Image(TapeVerdict::NotATapeImage, 0, 0)},
                     {6, Read(3, 50)},
                     {8, Read(0, 40)},
                     {11, Read(0, 60)},
                     {14, Read(0, 60)},
                     {20, Image(TapeVerdict::CutShort, 1, 70)}},
                    {11, 14, 8, 6, 0, 20}, 11},
        RankingCase{"OnlyUnreadableImages",
                    {{4, Image(TapeVerdict::NotATapeImage, 0, 0)},
                     {6, Image(TapeVerdict::CutShort, 0, 800)}},
                    {6, 4}, kNoWinner},
        RankingCase{"AnUnreadableImageBeforeNoImage",
                    {{21, Image(TapeVerdict::NotATapeImage, 0, 0)}}, {21}, kNoWinner}),
    RowName());

// A try that wrote no image is never compared by the figures it holds.
TEST(LoaderRanking, TriesWithoutAnImageKeepTheTablesOrder)
{
    LoaderTries tries;
    tries[9].image.verdict = TapeVerdict::Read;
    tries[9].image.dataBytes = 5000;
    tries[3].image.badChecks = 4;

    LoaderRanking ranking = RankLoaderTries(tries);

    EXPECT_EQ(ranking.order[0], 0);
    EXPECT_EQ(ranking.order[9], 9);
    EXPECT_EQ(ranking.winner, kNoWinner);
}

namespace {

struct NameCase {
    const char* name;
    const char* destination;
    int row;
    std::vector<std::string> existing;
    TryNaming naming;
    const char* path;
};

void PrintTo(const NameCase& row, std::ostream* out)
{
    *out << row.name;
}

class TryImageNames : public testing::TestWithParam<NameCase> {
protected:
    void SetUp() override
    {
        ResetFake();
        Fake().filesByName = true;
    }
    void TearDown() override { ResetFake(); }
};

}  // namespace

TEST_P(TryImageNames, AreFreeNamesBesideTheDestination)
{
    const NameCase& c = GetParam();
    for (const std::string& name : c.existing)
        Fake().files[name] = {FileLook::File, 1, 10, 7, 42};
    Fake().files["C:\\tapes\\folder (slock1).cdt"] = {FileLook::Other};

    TryImageName name = TryImageNameFor(c.destination, c.row);

    EXPECT_EQ(name.naming, c.naming);
    EXPECT_EQ(name.path, c.path);
}

INSTANTIATE_TEST_SUITE_P(
    Names, TryImageNames,
    testing::Values(
        NameCase{"Plain", "game.cdt", 18, {}, TryNaming::Named, "game (slock1).cdt"},
        NameCase{"None", "game.cdt", 0, {}, TryNaming::Named, "game (none).cdt"},
        NameCase{"InAFolder", "C:\\tapes\\game.cdt", 2, {}, TryNaming::Named,
                 "C:\\tapes\\game (appleby).cdt"},
        NameCase{"ItsExtensionKept", "C:\\tapes\\game.tzx", 18, {}, TryNaming::Named,
                 "C:\\tapes\\game (slock1).tzx"},
        NameCase{"LastDotOnly", "game.v2.cdt", 18, {}, TryNaming::Named, "game.v2 (slock1).cdt"},
        NameCase{"NoExtension", "C:\\tapes\\game", 18, {}, TryNaming::Named,
                 "C:\\tapes\\game (slock1)"},
        NameCase{"ADotInAFolderIsNoExtension", "C:\\my.tapes\\game", 18, {}, TryNaming::Named,
                 "C:\\my.tapes\\game (slock1)"},
        NameCase{"ADotBeforeASlash", "C:/my.tapes/game", 18, {}, TryNaming::Named,
                 "C:/my.tapes/game (slock1)"},
        NameCase{"ADotBeforeADriveColon", "C.x:game", 18, {}, TryNaming::Named,
                 "C.x:game (slock1)"},
        NameCase{"Taken", "game.cdt", 18, {"game (slock1).cdt"}, TryNaming::Named,
                 "game (slock1) 2.cdt"},
        NameCase{"TakenTwice", "game.cdt", 18, {"game (slock1).cdt", "game (slock1) 2.cdt"},
                 TryNaming::Named, "game (slock1) 3.cdt"},
        NameCase{"AGapIsTaken", "game.cdt", 18, {"game (slock1).cdt", "game (slock1) 3.cdt"},
                 TryNaming::Named, "game (slock1) 2.cdt"},
        NameCase{"OtherLoadersNamesDoNotCount", "game.cdt", 18, {"game (slock2).cdt", "game.cdt"},
                 TryNaming::Named, "game (slock1).cdt"},
        NameCase{"SomethingElseThereIsTaken", "C:\\tapes\\folder.cdt", 18, {}, TryNaming::Named,
                 "C:\\tapes\\folder (slock1) 2.cdt"}),
    RowName());

// In code page 932 the second byte of a character may be a backslash's: it
// does not start the file's own name.
TEST_F(TryImageNames, SecondBytesOfDoubleByteCharactersAreNoSeparators)
{
    Fake().doubleByte = true;
    TryImageName name = TryImageNameFor("C:\\tape.\x95\x5C", 18);
    EXPECT_EQ(name.path, "C:\\tape (slock1).\x95\x5C");
}

TEST_F(TryImageNames, EveryLoaderHasANameOfItsOwn)
{
    std::set<std::string> names;
    for (int row = 0; row < kLoaderCount; ++row)
        names.insert(TryImageNameFor("game.cdt", row).path);
    EXPECT_EQ(names.size(), static_cast<std::size_t>(kLoaderCount));
}

// Only names that nothing stands at are taken: the fake is asked, by name.
TEST_F(TryImageNames, EachNameIsLookedAtUntilOneIsFree)
{
    Fake().files["game (none).cdt"] = {FileLook::File, 1, 10, 7, 42};
    TryImageNameFor("game.cdt", 0);
    std::vector<RequestEvent> looks = {{RequestEvent::Stamp, "game (none).cdt"},
                                       {RequestEvent::Stamp, "game (none) 2.cdt"}};
    EXPECT_EQ(Fake().events, looks);
}

namespace {

// A path of exactly `length` bytes: a folder padded with letters, then
// "\g" and what follows.
std::string PathOfLength(std::size_t length, const std::string& tail)
{
    return "C:\\" + std::string(length - 3 - 2 - tail.size(), 'a') + "\\g" + tail;
}

}  // namespace

TEST_F(TryImageNames, NoNameLongerThan259Bytes)
{
    const std::string suffix = " (slock1).cdt";
    std::string fits = PathOfLength(259 - suffix.size() + 4, ".cdt");
    TryImageName longest = TryImageNameFor(fits.c_str(), 18);
    EXPECT_EQ(longest.naming, TryNaming::Named);
    EXPECT_EQ(longest.path.size(), 259u);

    std::string tooLong = PathOfLength(260 - suffix.size() + 4, ".cdt");
    TryImageName none = TryImageNameFor(tooLong.c_str(), 18);
    EXPECT_EQ(none.naming, TryNaming::TooLong);
    EXPECT_EQ(none.path, "");

    // The first name fits and is taken; the second needs two bytes more.
    Fake().files[longest.path] = {FileLook::File, 1, 10, 7, 42};
    TryImageName numbered = TryImageNameFor(fits.c_str(), 18);
    EXPECT_EQ(numbered.naming, TryNaming::TooLong);
    EXPECT_EQ(numbered.path, "");
}

TEST_F(TryImageNames, NumberedNamesEndAt99)
{
    const FileStamp taken = {FileLook::File, 1, 10, 7, 42};
    Fake().files["game (spec).cdt"] = taken;
    for (int number = 2; number <= 98; ++number)
        Fake().files["game (spec) " + std::to_string(number) + ".cdt"] = taken;
    EXPECT_EQ(TryImageNameFor("game.cdt", 14).path, "game (spec) 99.cdt");

    Fake().files["game (spec) 99.cdt"] = taken;
    TryImageName none = TryImageNameFor("game.cdt", 14);
    EXPECT_EQ(none.naming, TryNaming::AllTaken);
    EXPECT_EQ(none.path, "");
}

// The texts as the design gives them.
TEST(LoaderTrialTexts, NameTheWinnerOrSayThereIsNone)
{
    EXPECT_EQ(BestLoaderNotice(18), "Best: 'Speedlock V1' loader algorithm (/slock1)");
    EXPECT_EQ(BestLoaderNotice(0), "Best: none");
    EXPECT_EQ(BestLoaderNotice(16), "Best: Auto detect Speedlock V1 blocks (/slauto)");
    EXPECT_EQ(BestLoaderNotice(kNoWinner), "No loader gave a readable tape image");
}

TEST(LoaderTrialTexts, RowsNameTheirLoaderAndMarkTheWinner)
{
    EXPECT_EQ(TryRowText(18, false), "'Speedlock V1' loader algorithm (/slock1)");
    EXPECT_EQ(TryRowText(18, true), "'Speedlock V1' loader algorithm (/slock1) - best");
    EXPECT_EQ(TryRowText(16, false), "Auto detect Speedlock V1 blocks (/slauto)");
    EXPECT_EQ(TryRowText(0, true), "none - best");
}

TEST(LoaderTrialTexts, SkippedTriesSayWhy)
{
    EXPECT_STREQ(TrySkippedReason(TryNaming::TooLong), "Name of this loader's tape image too long");
    EXPECT_STREQ(TrySkippedReason(TryNaming::AllTaken),
                 "No free name for this loader's tape image");
}

// The Type list's extra row comes after the loaders and is none of them.
TEST(LoaderTrialTexts, EveryLoaderIsTheRowAfterTheTable)
{
    EXPECT_EQ(kEveryLoaderRow, 22);
    EXPECT_STREQ(kEveryLoaderLabel, "Every loader (try each, keep the best)");
}
