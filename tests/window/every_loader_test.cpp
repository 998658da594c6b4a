// "Every loader" through the real window: a converter whose tape image
// depends on the loader switch it gets, the winner, the ranking, the Type
// list afterwards, and no try's image left after success, Stop, Quit or a
// crash.

#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "conversion/loader_table.h"
#include "conversion/loader_trial.h"
#include "converter_signal.h"
#include "window/long_run_fixture.h"

namespace {

// Some loaders read nothing, one reads with a bad CRC, one is no tape, one
// is cut short; /slock1 reads the most with every CRC good.
constexpr char kBySwitch[] =
    "--image-by-switch=/appleby:cpc-bad=2,/slock1:cpc=3,/standard:cpc=1,/microkey:junk,/spec:cut";
constexpr int kSlock1 = 18;
constexpr int kEveryLoaderRowShown = 22;

int RowOf(const char* switchText)
{
    for (int row = 0; row < kLoaderCount; ++row)
        if (std::string(LoaderTable[row].switchText) == switchText)
            return row;
    return -1;
}

class EveryLoaderWindow : public MainWindow {
protected:
    // The files in the program's folder whose names start with "out".
    std::set<std::string> Images() const
    {
        std::set<std::string> names;
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((folder + "\\out*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE)
            return names;
        do
            names.insert(found.cFileName);
        while (FindNextFileA(search, &found));
        FindClose(search);
        return names;
    }

    void GoWithEveryLoader(const std::string& actions)
    {
        Fill(actions, "out.cdt");
        ASSERT_TRUE(SelectComboRow(Item(IDC_TYPE), kEveryLoaderRowShown));
        Click(Item(IDC_GO));
    }

    Seen Best(int row) const
    {
        return {"Information", BestLoaderNotice(row), NoticeIcon::Information, dialog};
    }
};

}  // namespace

TEST_F(EveryLoaderWindow, KeepsTheWinnerRanksTheTriesAndSelectsIt)
{
    EXPECT_EQ(ComboLabels(Item(IDC_TYPE)).back(), "Every loader (try each, keep the best)");
    GoWithEveryLoader(kBySwitch);
    ClosesWith(Best(kSlock1));

    EXPECT_EQ(Images(), std::set<std::string>{"out.cdt"});
    EXPECT_EQ(ComboSelection(Item(IDC_TYPE)), kSlock1);
    std::vector<std::vector<std::string>> rows = Rows(7);
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kLoaderCount));
    EXPECT_EQ(rows[0], (std::vector<std::string>{TryRowText(kSlock1, true), "written", "out.cdt",
                                                 "1", "779", "0:07", "3 good"}));
    EXPECT_EQ(rows[1][0], TryRowText(RowOf("/standard"), false));
    EXPECT_EQ(rows[2][0], TryRowText(RowOf("/appleby"), false));
    EXPECT_EQ(rows[2][1], "written: checks bad");
    EXPECT_EQ(rows[3][0], TryRowText(RowOf("/microkey"), false));
    EXPECT_EQ(rows[4][0], TryRowText(RowOf("/spec"), false));
    EXPECT_EQ(rows[5][0], TryRowText(0, false));
    EXPECT_EQ(rows[5][1], "not written: Destination file not written");

    // The next Go repeats the winner alone, over the image it kept.
    std::string log = RunToDoneReplacing("out.cdt");
    EXPECT_NE(log.find("Switch : /slock1"), std::string::npos) << log;
}

TEST_F(EveryLoaderWindow, SaysSoWhenNoLoaderGivesAReadableImage)
{
    GoWithEveryLoader("--image-by-switch=/microkey:junk,/spec:cut");
    ClosesWith({"Error", "No loader gave a readable tape image", NoticeIcon::Warning, dialog});
    EXPECT_EQ(Images(), std::set<std::string>());
    EXPECT_EQ(ComboSelection(Item(IDC_TYPE)), kEveryLoaderRowShown);
}

// Converters that crash after writing: no try counts, none is left.
TEST_F(EveryLoaderWindow, CrashedTriesLeaveNoImage)
{
    GoWithEveryLoader(std::string(kBySwitch) + " --tape-now --crash");
    ClosesWith({"Error", "No loader gave a readable tape image", NoticeIcon::Warning, dialog});
    EXPECT_EQ(Images(), std::set<std::string>());
}

// An existing tape image is replaced only after Yes; No keeps it and runs
// nothing.
TEST_F(EveryLoaderWindow, ExistingTapeImageIsReplacedOnlyAfterYes)
{
    std::string older = ExistingFile("out.cdt");
    std::string olderText = FileText(older);
    GoWithEveryLoader(kBySwitch);
    AnswerReplaceQuestion("out.cdt", IDNO);
    EXPECT_FALSE(WaitForNotice(program, 500)) << "something followed No";
    EXPECT_EQ(Images(), std::set<std::string>{"out.cdt"});
    EXPECT_EQ(FileText(older), olderText);

    GoAnswering("out.cdt");
    ClosesWith(Best(kSlock1));
    EXPECT_EQ(Images(), std::set<std::string>{"out.cdt"});
}

// A stop ends every try and leaves no image of any, finished or not.
TEST_F(EveryLoaderWindow, StopLeavesNoTryImage)
{
    ConverterSignal started("every-loader-stop");
    GoWithEveryLoader(std::string(kBySwitch) + " --tape-now " + started.Action() + " --sleep=20000");
    ASSERT_TRUE(started.WaitSet(kRunWaitMs)) << "no try started";
    Sleep(500);
    Click(Item(IDC_GO));
    std::optional<Notice> question = WaitForNotice(program, kWaitMs);
    ASSERT_TRUE(question);
    EXPECT_EQ(question->text, "Stop the conversions?");
    ASSERT_TRUE(AnswerNotice(*question, IDYES));
    ClosesWith({"Information", "Conversions stopped: 0 of 1 tape images written",
                NoticeIcon::Information, dialog});
    EXPECT_EQ(Images(), std::set<std::string>());
}

// Quit during the tries: the program ends and leaves no try's image.
TEST_F(EveryLoaderWindow, QuitLeavesNoTryImage)
{
    ConverterSignal started("every-loader-quit");
    GoWithEveryLoader(std::string(kBySwitch) + " --tape-now " + started.Action() + " --sleep=20000");
    ASSERT_TRUE(started.WaitSet(kRunWaitMs)) << "no try started";
    Sleep(500);
    Click(Item(IDC_QUIT));
    std::optional<Notice> question = WaitForNotice(program, kWaitMs);
    ASSERT_TRUE(question);
    EXPECT_EQ(question->text, "Stop the conversions and quit?");
    PostMessageA(question->box, WM_COMMAND, IDYES, 0);
    EXPECT_EQ(WaitForExit(program, 10000), std::optional<DWORD>(0));
    EXPECT_EQ(Images(), std::set<std::string>());
}
