// A queue of recordings named on the command line, converted with one Go:
// its report, its checks and question, the converters at once, Stop, Quit
// and the session's end, and its progress, through the real window. Each
// recording's text is the fixture converter's actions for it.

#include <windows.h>
#include <commctrl.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "child_processes.h"
#include "converter_signal.h"
#include "handle_count.h"
#include "conversion/report.h"
#include "fixture/fixture_pattern.h"
#include "window/queue_fixture.h"

// The converters end in the opposite order of the queue's; the report holds
// each whole, in the queue's order, each with its result line, then the
// summary.
TEST_F(Queue, ReportsStandInTheQueuesOrderWhateverOrderTheyEndIn)
{
    std::vector<std::string> actions;
    for (int i = 0; i < 4; ++i)
        actions.push_back("--text=output of " + Name(i) + "\r\n --sleep=" +
                          std::to_string(1600 - 400 * i) + " --text=end of " + Name(i));
    StartWith(actions);

    PostCommand(dialog, IDC_GO);
    Done();
    std::string pane = WholeReport();

    std::string expected = BuildReportHead();
    for (int i = 0; i < 4; ++i)
        expected += RunReport(i, "output of " + Name(i) + "\r\nend of " + Name(i), "Done!");
    expected += "Tape images: 4 written, 0 not written, 0 skipped, 0 stopped, 0 not started";
    EXPECT_TRUE(SameText(pane, expected));
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(FileExists(Image(i))) << Image(i);
}

// Each row shows what its recording's tape image holds; one that is no good
// tape is still written, and its state says why.
TEST_F(Queue, EachRowShowsWhatItsTapeImageHolds)
{
    StartWith({"--image=cpc=3", "--image=cpc-bad=2", "--image=spectrum", "--image=cut",
               "--image=junk", "--text=header only"});

    PostCommand(dialog, IDC_GO);
    Done();

    std::vector<std::vector<std::string>> expected = {
        {"r0.wav", "written", "r0.cdt", "1", "779", "0:07", "3 good"},
        {"r1.wav", "written: checks bad", "r1.cdt", "1", "521", "0:05", "1 of 2 bad"},
        {"r2.wav", "written", "r2.cdt", "1", "19", "0:06", "1 good"},
        {"r3.wav", "written: cut short in block 1", "r3.cdt", "", "", "", ""},
        {"r4.wav", "written: not a tape image", "r4.cdt", "", "", "", ""},
        {"r5.wav", "written", "r5.cdt", "0", "0", "0:00", "unchecked"},
    };
    EXPECT_EQ(Rows(7), expected);
    std::string pane = WholeReport();
    EXPECT_NE(pane.find("\r\n Done!\r\n Tape image: 1 block, 521 bytes of data, 0:05, "
                        "1 of 2 checks bad (block 1)\r\n \r\n "),
              std::string::npos)
        << pane;
}

// With "Every loader" each recording is tried with every loader; its one
// row names its winner, and only the recordings' own tape images are left.
TEST_F(Queue, EveryLoaderKeepsEachRecordingsBest)
{
    StartWith({"--image-by-switch=/slock1:cpc=3,/standard:cpc=1",
               "--image-by-switch=/standard:cpc-bad=2,/appleby:spectrum"});
    ASSERT_TRUE(SelectComboRow(Item(IDC_TYPE), 22));

    PostCommand(dialog, IDC_GO);
    Done();

    std::vector<std::vector<std::string>> rows = Rows(7);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][1], "written by 'Speedlock V1' loader algorithm (/slock1)");
    EXPECT_EQ(rows[0][4], "779");
    EXPECT_EQ(rows[1][1].compare(0, 11, "written by "), 0) << rows[1][1];
    EXPECT_NE(rows[1][1].find("(/appleby)"), std::string::npos) << rows[1][1];
    WIN32_FIND_DATAA found;
    std::vector<std::string> images;
    HANDLE search = FindFirstFileA((recordings + "\\*.cdt").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    do
        images.push_back(found.cFileName);
    while (FindNextFileA(search, &found));
    FindClose(search);
    std::sort(images.begin(), images.end());
    EXPECT_EQ(images, (std::vector<std::string>{"r0.cdt", "r1.cdt"}));
}

// The pane follows the first unfinished run live, as a single run's: what it
// printed at once shows whole while it goes quiet, also when it printed it
// before the run ahead of it ended and the pane came to follow it.
struct FollowedCase {
    const char* name;
    std::vector<std::string> actions;
    const char* closing;  // once Stop has ended the quiet one
};

class FollowedRun : public Queue, public testing::WithParamInterface<FollowedCase> {};

TEST_P(FollowedRun, ShowsAllItPrintedWhileItIsQuiet)
{
    StartWith(GetParam().actions);
    PostCommand(dialog, IDC_GO);
    std::string printed = FixturePattern(40000);
    EXPECT_TRUE(WaitUntil(kRunWaitMs / 2, [&] {
        return Text(Item(IDC_LOG)).find(printed) != std::string::npos;
    })) << "the pane holds " << Text(Item(IDC_LOG)).size() << " bytes";

    PostCommand(dialog, IDC_GO);
    std::optional<Notice> question = Asked("Stop the conversions?");
    ASSERT_TRUE(question);
    ASSERT_TRUE(AnswerNotice(*question, IDYES));
    // The stop left nothing behind: what the user asked for.
    ClosesWith(Information(GetParam().closing));
}

INSTANTIATE_TEST_SUITE_P(
    Live, FollowedRun,
    testing::Values(FollowedCase{"First", {"--no-tape --print=40000 --sleep=30000", "--sleep=300"},
                                 "Conversions stopped: 1 of 2 tape images written"},
                    FollowedCase{"AfterTheOneAheadEnded",
                                 {"--sleep=1500", "--no-tape --print=40000 --sleep=30000"},
                                 "Conversions stopped: 1 of 2 tape images written"}),
    RowName());

// Two more recordings than processors, each converter about a second: as
// many run at once as there are processors, never more, and each that ends
// while more wait makes room for the next at once.
TEST_F(Queue, RunsOneConverterForEachProcessorWhileTheQueueHasMore)
{
    int processors = Processors();
    int count = processors + 2;
    ASSERT_TRUE(MadeFolder());
    std::vector<std::string> actions;
    // Ends far enough apart that the next start comes before the next end.
    for (int i = 0; i < count; ++i)
        actions.push_back(LogAction() + " --sleep=" + std::to_string(1000 + 300 * i));
    StartWith(actions);

    PostCommand(dialog, IDC_GO);
    Done();

    std::vector<std::string> lines = LogLines(Log());
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(2 * count));
    int running = 0;
    int most = 0;
    int started = 0;
    for (const std::string& line : lines) {
        if (line.compare(0, 6, "start ") == 0) {
            ++started;
            most = std::max(most, ++running);
        } else {
            // While more wait, every slot is busy when one ends.
            if (started < count) {
                EXPECT_EQ(running, processors) << "at " << line;
            }
            --running;
        }
    }
    EXPECT_EQ(most, processors);
}

namespace {

struct ReplaceCase {
    const char* name;
    int answer;  // IDYES, IDNO, IDCANCEL
};

void PrintTo(const ReplaceCase& row, std::ostream* out)
{
    *out << row.name;
}

class ReplaceQuestion : public Queue, public testing::WithParamInterface<ReplaceCase> {};

}  // namespace

// r0's and r2's tape images exist: one question for both. Yes replaces
// them, No keeps them and skips their recordings, Cancel starts nothing.
TEST_P(ReplaceQuestion, AskedOnceForAllExistingImages)
{
    const ReplaceCase& c = GetParam();
    ASSERT_TRUE(MadeFolder());
    StartWith({LogAction(), LogAction(), LogAction()});
    for (int i : {0, 2}) {
        std::FILE* older = std::fopen(Image(i).c_str(), "wb");
        ASSERT_NE(older, nullptr);
        std::fputs("older", older);
        std::fclose(older);
    }
    ASSERT_TRUE(WaitUntil(kWaitMs, [&] { return Text(Item(IDC_LOG)).find(Name(2)) != std::string::npos; }))
        << "the queue was not loaded";
    std::string before = Text(Item(IDC_LOG));

    PostCommand(dialog, IDC_GO);
    std::optional<Notice> question = WaitForNotice(program);
    ASSERT_TRUE(question);
    EXPECT_EQ(SeenOf(*question),
              (Seen{"Replace",
                    "2 tape images already exist:\n" + Image(0) + "\n" + Image(2) + "\nReplace them?",
                    NoticeIcon::Question, dialog}));
    ASSERT_TRUE(AnswerNotice(*question, c.answer));

    if (c.answer == IDCANCEL) {
        EXPECT_FALSE(WaitForNotice(program, 1000));
        EXPECT_EQ(Text(Item(IDC_LOG)), before);
        EXPECT_FALSE(FileExists(Log())) << "a converter ran";
        EXPECT_EQ(FileText(Image(0)), "older");
        return;
    }
    std::string pane;
    if (c.answer == IDYES) {
        pane = Done();
    } else {
        // The user's own choice: no failure.
        ClosesWith(Information("1 of 3 tape images written"));
        pane = WholeReport();
        EXPECT_NE(pane.find("Skipped: Tape image already exists"), std::string::npos);
    }
    std::vector<std::string> lines = LogLines(Log());
    for (int i : {0, 2}) {
        bool replaced = c.answer == IDYES;
        EXPECT_EQ(FileText(Image(i)) == "older", !replaced) << Image(i);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "start " + Name(i) + ".wav"), replaced ? 1 : 0);
    }
    EXPECT_NE(FileText(Image(1)), "");
}

INSTANTIATE_TEST_SUITE_P(Answers, ReplaceQuestion,
                         testing::Values(ReplaceCase{"Yes", IDYES}, ReplaceCase{"No", IDNO},
                                         ReplaceCase{"Cancel", IDCANCEL}),
                         RowName());

// A recording whose name the converter cannot receive, and the later of two
// that would make one tape image, are skipped with their reasons in the
// pane; the others run; no notice but the closing one.
TEST_F(Queue, SkipsARefusedNameAndADuplicateImageAmongGoodOnes)
{
    ASSERT_TRUE(MadeFolder());
    std::wstring in = Widened(recordings);
    std::vector<std::wstring> names = {in + L"\\good.wav", in + L"\\GOOD.voc",
                                       in + L"\\\u0141\u00f3d\u017a.wav", in + L"\\other.wav"};
    std::wstring arguments;
    for (const std::wstring& name : names) {
        ASSERT_TRUE(CreateSmallFile(name));
        arguments += L" \"" + name + L"\"";
    }
    Start(true, std::string(), arguments);

    PostCommand(dialog, IDC_GO);
    ClosesWith(Warning("2 of 4 tape images written"));
    std::string pane = WholeReport();

    // In Explorer's order GOOD.voc comes first and makes the tape image.
    EXPECT_NE(pane.find("good.wav\r\n Destination : " + recordings +
                        "\\good.cdt\r\n Switch : \r\n tmp file : " + recordings +
                        "\\good.tmp\r\n \r\n Skipped: Same tape image as an earlier recording\r\n"),
              std::string::npos)
        << pane;
    EXPECT_NE(pane.find("\r\n \r\n Skipped: Unsupported character in source path\r\n"),
              std::string::npos)
        << pane;
    EXPECT_NE(pane.find("Tape images: 2 written, 0 not written, 2 skipped, 0 stopped, 0 not started"),
              std::string::npos);
    EXPECT_TRUE(FileExists(recordings + "\\GOOD.cdt"));
    EXPECT_TRUE(FileExists(recordings + "\\other.cdt"));
}

namespace {

enum class Ending { Stop, Quit, SessionEnd };

struct StopCase {
    const char* name;
    Ending ending;
};

void PrintTo(const StopCase& row, std::ostream* out)
{
    *out << row.name;
}

class StopDuringQueue : public Queue, public testing::WithParamInterface<StopCase> {};

}  // namespace

// r0 ends at once; one converter for each processor then runs, slowly, its
// tape image begun; two never start. r1's tape image was the user's before.
// Whatever ends the queue, r0's tape image stays, the user's file stays,
// the partial ones go, and no converter is left.
TEST_P(StopDuringQueue, KeepsFinishedImagesRemovesPartialOnesLeavesNoConverter)
{
    const StopCase& c = GetParam();
    int processors = Processors();
    int count = processors + 3;
    ASSERT_TRUE(MadeFolder());
    std::vector<std::string> actions = {LogAction() + " --tape"};
    for (int i = 1; i < count; ++i)
        actions.push_back(LogAction() + " --tape-now --sleep=30000");
    StartWith(actions);
    ASSERT_TRUE(CreateSmallFile(Image(1)));
    ASSERT_TRUE(WaitUntil(kWaitMs, [&] { return Text(Item(IDC_LOG)).find(Name(count - 1)) != std::string::npos; }));

    PostCommand(dialog, IDC_GO);
    std::optional<Notice> replace = WaitForNotice(program);
    ASSERT_TRUE(replace);
    ASSERT_TRUE(AnswerNotice(*replace, IDYES));
    ASSERT_TRUE(WaitUntil(kRunWaitMs, [&] {
        std::vector<std::string> lines = LogLines(Log());
        return CountStarting(lines, "start ") == processors + 1 && CountStarting(lines, "end ") == 1;
    })) << "the converters did not start";

    switch (c.ending) {
    case Ending::Stop: {
        PostCommand(dialog, IDC_GO);
        std::optional<Notice> question = Asked("Stop the conversions?");
        ASSERT_TRUE(question);
        ASSERT_TRUE(AnswerNotice(*question, IDYES));
        ClosesWith(Warning("Conversions stopped: 1 of " + std::to_string(count) +
                           " tape images written"));
        std::string pane = WholeReport();
        EXPECT_NE(pane.find(RunReport(0, "", "Done!")), std::string::npos) << pane;
        EXPECT_NE(pane.find(RunReport(2, "", "Conversion stopped")), std::string::npos);
        EXPECT_NE(pane.find(RunReport(1, "", "Conversion stopped; destination file incomplete")),
                  std::string::npos);
        EXPECT_NE(pane.find(recordings + "\\" + Name(count - 1) +
                            ".tmp\r\n \r\n Not started: conversions stopped\r\n"),
                  std::string::npos);
        EXPECT_NE(pane.find("Tape images: 1 written, 0 not written, 0 skipped, " +
                            std::to_string(processors) + " stopped, 2 not started"),
                  std::string::npos);
        break;
    }
    case Ending::Quit: {
        PostCommand(dialog, IDC_QUIT);
        std::optional<Notice> question = Asked("Stop the conversions and quit?");
        ASSERT_TRUE(question);
        ASSERT_TRUE(AnswerNotice(*question, IDYES));
        EXPECT_EQ(WaitForExit(program, kRunWaitMs), std::optional<DWORD>(0));
        break;
    }
    case Ending::SessionEnd: {
        ASSERT_EQ(Ask(dialog, WM_QUERYENDSESSION), TRUE);
        ASSERT_NE(Ask(dialog, WM_ENDSESSION, TRUE), -1) << "no answer";
        // Cleaned up by the time the system would end the program.
        for (int i = 2; i <= processors; ++i)
            EXPECT_FALSE(FileExists(Image(i))) << Image(i);
        EXPECT_EQ(WaitForExit(program, kRunWaitMs), std::optional<DWORD>(0));
        break;
    }
    }
    EXPECT_EQ(ChildProcessId(program.processId, "varkelto.exe"), 0u) << "a converter is left";
    EXPECT_TRUE(FileExists(Image(0)));
    EXPECT_TRUE(FileExists(Image(1))) << "the user's file went";
    for (int i = 2; i < count; ++i)
        EXPECT_FALSE(FileExists(Image(i))) << Image(i);
    EXPECT_EQ(CountStarting(LogLines(Log()), "start "), processors + 1);
}

// r0's tape image, once the program has seen it as the run's own, is
// deleted and a file of the user's made at its name, which Wine gives the
// same index; r1's is left as its converter wrote it. Whatever ends the
// queue, the user's file stays as it is and r1's partial image goes.
TEST_P(StopDuringQueue, KeepsAFileMadeAnewAtATapeImagesName)
{
    const StopCase& c = GetParam();
    StartWith({"--tape-now --sleep=30000", "--tape-now --sleep=30000"});
    PostCommand(dialog, IDC_GO);
    ASSERT_TRUE(WaitUntil(kRunWaitMs, [&] { return FileExists(Image(0)) && FileExists(Image(1)); }));
    Sleep(500);
    ASSERT_TRUE(DeleteFileA(Image(0).c_str()));
    std::FILE* mine = std::fopen(Image(0).c_str(), "wb");
    ASSERT_NE(mine, nullptr);
    std::fputs("mine", mine);
    std::fclose(mine);

    switch (c.ending) {
    case Ending::Stop: {
        PostCommand(dialog, IDC_GO);
        std::optional<Notice> question = Asked("Stop the conversions?");
        ASSERT_TRUE(question);
        ASSERT_TRUE(AnswerNotice(*question, IDYES));
        ClosesWith(Warning("Conversions stopped: 0 of 2 tape images written"));
        std::string pane = WholeReport();
        EXPECT_NE(pane.find(RunReport(0, "", "Conversion stopped; destination file incomplete")),
                  std::string::npos)
            << pane;
        EXPECT_NE(pane.find(RunReport(1, "", "Conversion stopped")), std::string::npos) << pane;
        break;
    }
    case Ending::Quit: {
        PostCommand(dialog, IDC_QUIT);
        std::optional<Notice> question = Asked("Stop the conversions and quit?");
        ASSERT_TRUE(question);
        ASSERT_TRUE(AnswerNotice(*question, IDYES));
        EXPECT_EQ(WaitForExit(program, kRunWaitMs), std::optional<DWORD>(0));
        break;
    }
    case Ending::SessionEnd: {
        ASSERT_EQ(Ask(dialog, WM_QUERYENDSESSION), TRUE);
        ASSERT_NE(Ask(dialog, WM_ENDSESSION, TRUE), -1) << "no answer";
        EXPECT_FALSE(FileExists(Image(1))) << "not cleaned up before the session's end";
        EXPECT_EQ(WaitForExit(program, kRunWaitMs), std::optional<DWORD>(0));
        break;
    }
    }
    EXPECT_EQ(FileText(Image(0)), "mine");
    EXPECT_FALSE(FileExists(Image(1))) << "the partial tape image is left";
}

INSTANTIATE_TEST_SUITE_P(Endings, StopDuringQueue,
                         testing::Values(StopCase{"Stop", Ending::Stop},
                                         StopCase{"Quit", Ending::Quit},
                                         StopCase{"SessionEnd", Ending::SessionEnd}),
                         RowName());

// Go returns with the converters' starts still on their way, off the
// window's thread; the session's end at once after it sees each of them
// settle, ended, and the clean-up leaves no converter and no tape image.
TEST_F(Queue, TheSessionsEndWhileTheStartsAreOnTheirWayLeavesNothing)
{
    int processors = Processors();
    int count = processors + 3;
    std::vector<std::string> actions;
    for (int i = 0; i < count; ++i)
        actions.push_back(LogAction() + " --tape-now --sleep=30000");
    StartWith(actions);
    ASSERT_TRUE(WaitUntil(kWaitMs, [&] { return Text(Item(IDC_LOG)).find(Name(count - 1)) != std::string::npos; }));

    ASSERT_NE(Ask(dialog, WM_COMMAND, MAKEWPARAM(IDC_GO, BN_CLICKED)), -1) << "Go did not return";
    ASSERT_EQ(Ask(dialog, WM_QUERYENDSESSION), TRUE);
    ASSERT_NE(Ask(dialog, WM_ENDSESSION, TRUE), -1) << "no answer";
    for (int i = 0; i < count; ++i)
        EXPECT_FALSE(FileExists(Image(i))) << Image(i);
    EXPECT_EQ(WaitForExit(program, kRunWaitMs), std::optional<DWORD>(0));
    EXPECT_EQ(ChildProcessId(program.processId, "varkelto.exe"), 0u) << "a converter is left";
    std::vector<std::string> lines = LogLines(Log());
    EXPECT_LE(CountStarting(lines, "start "), processors);
    EXPECT_EQ(CountStarting(lines, "end "), 0);
}

namespace {

// The screen's colours, as ScreenPixels gives them.
std::uint32_t ScreenColour(int systemColour)
{
    COLORREF colour = GetSysColor(systemColour);
    return (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
}

RECT OnScreen(HWND bar)
{
    RECT area;
    GetWindowRect(bar, &area);
    return area;
}

// Where the bar is, the screen shows the dialog's face and nothing else: no
// frame, no block left behind.
bool NothingWhereTheBarIs(HWND bar)
{
    std::vector<std::uint32_t> pixels = ScreenPixels(OnScreen(bar));
    std::uint32_t face = ScreenColour(COLOR_3DFACE);
    return !pixels.empty() &&
           std::all_of(pixels.begin(), pixels.end(), [&](std::uint32_t pixel) { return pixel == face; });
}

// How much of the bar's middle row is filled, 0 to 1.
double FilledPart(HWND bar)
{
    RECT area;
    GetClientRect(bar, &area);
    MapWindowPoints(bar, nullptr, reinterpret_cast<POINT*>(&area), 2);
    int middle = (area.top + area.bottom) / 2;
    std::vector<std::uint32_t> row = ScreenPixels({area.left, middle, area.right, middle + 1});
    auto filled = std::count(row.begin(), row.end(), ScreenColour(COLOR_HIGHLIGHT));
    return row.empty() ? -1 : static_cast<double>(filled) / static_cast<double>(row.size());
}

// The longest time the bar's picture stood still within `forMs`.
DWORD LongestStill(HWND bar, DWORD forMs)
{
    RECT area;
    GetClientRect(bar, &area);
    MapWindowPoints(bar, nullptr, reinterpret_cast<POINT*>(&area), 2);
    DWORD start = GetTickCount();
    DWORD changed = start;
    DWORD longest = 0;
    std::vector<std::uint32_t> last = ScreenPixels(area);
    for (DWORD now = start; now - start < forMs; now = GetTickCount()) {
        Sleep(10);
        std::vector<std::uint32_t> shown = ScreenPixels(area);
        if (shown != last) {
            changed = GetTickCount();
            last = shown;
        }
        longest = std::max(longest, GetTickCount() - changed);
    }
    return longest;
}

}  // namespace

// Before anything has run the bar is not there, rather than an empty frame
// that looks like a field. During a single run a block moves along it, a
// step at least every 100 ms; after the run nothing of it stays.
TEST_F(Queue, ProgressBarMovesDuringASingleRunAndGoesAfterIt)
{
    Start(true);
    HWND bar = Item(IDC_PROGRESS);
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(IsWindowVisible(bar));
    // Once the new window is drawn: on a busy machine the first grab can
    // come before its first paint.
    EXPECT_TRUE(WaitUntil(kWaitMs, [&] { return NothingWhereTheBarIs(bar); }))
        << "the idle bar shows";

    ConverterSignal running("single-marquee");
    StartRun(running.Action() + " --sleep=3000");
    ASSERT_TRUE(running.WaitSet(kRunWaitMs));
    EXPECT_TRUE(IsWindowVisible(bar));
    // Generous for a busy machine: the block steps every 80 ms.
    EXPECT_LT(LongestStill(bar, 1500), 250u) << "the marquee stood still";
    EXPECT_EQ(Text(dialog), PROGRAM_TITLE);

    Done();
    EXPECT_FALSE(IsWindowVisible(bar));
    EXPECT_EQ(Ask(bar, PBM_GETPOS), 0);
    EXPECT_TRUE(NothingWhereTheBarIs(bar)) << "the marquee left a block";
}

// The bar counts the recordings that have ended out of all of them, and the
// title says so beside the program's. After a stop the bar counts only the
// recordings that ended by themselves; it stays until the queue is left,
// and goes then.
TEST_F(Queue, ProgressBarAndTitleCountTheEndedRecordings)
{
    ConverterSignal firstEnded("queue-first");
    StartWith({firstEnded.Action(), "--sleep=60000", "--sleep=300"});
    HWND bar = Item(IDC_PROGRESS);
    ASSERT_NE(bar, nullptr);

    PostCommand(dialog, IDC_GO);
    ASSERT_TRUE(firstEnded.WaitSet(kRunWaitMs));
    // r0 and r2 end; r1 holds the queue.
    EXPECT_TRUE(WaitForText(dialog, "2 of 3 - " PROGRAM_TITLE, kRunWaitMs)) << Text(dialog);
    EXPECT_EQ(Ask(bar, PBM_GETRANGE, FALSE), 3);
    EXPECT_EQ(Ask(bar, PBM_GETPOS), 2);
    EXPECT_NEAR(FilledPart(bar), 2.0 / 3, 0.1);

    PostCommand(dialog, IDC_GO);
    std::optional<Notice> question = Asked("Stop the conversions?");
    ASSERT_TRUE(question);
    ASSERT_TRUE(AnswerNotice(*question, IDYES));
    ClosesWith(Information("Conversions stopped: 2 of 3 tape images written"));
    EXPECT_TRUE(QueueEnded());
    EXPECT_EQ(Ask(bar, PBM_GETRANGE, FALSE), 3);
    EXPECT_EQ(Ask(bar, PBM_GETPOS), 2);
    EXPECT_NEAR(FilledPart(bar), 2.0 / 3, 0.1);

    // A single recording dropped: the queue is left.
    std::string single = recordings + "\\single.wav";
    ASSERT_TRUE(CreateSmallFile(single));
    ASSERT_TRUE(DropFiles(program, dialog, {Widened(single)}));
    ASSERT_TRUE(WaitUntil(kWaitMs, [&] { return !IsWindowVisible(bar); })) << "the bar stayed";
    EXPECT_EQ(Ask(bar, PBM_GETPOS), 0);
    EXPECT_TRUE(NothingWhereTheBarIs(bar));
}

namespace {

int CountThreads(DWORD processId)
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return -1;
    int count = 0;
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        count += entry.th32OwnerProcessID == processId;
    CloseHandle(snapshot);
    return count;
}

}  // namespace

// A folder of 1,000 recordings, named on the command line, converts (waited
// for as long as recordings go on ending); once it has, the program holds
// the handles and threads it held before, and no converter is left.
TEST_F(Queue, AThousandRecordingsConvertAndLeaveNothingBehind)
{
    constexpr int kCount = 1000;
    ASSERT_TRUE(MadeFolder());
    for (int i = 0; i < kCount; ++i)
        ASSERT_TRUE(CreateSmallFile(Recording(i)));
    Start(true, std::string(), L"\"" + Widened(recordings) + L"\"");
    // The first queue loads what the process keeps for good.
    Click(Item(IDC_GO));
    std::optional<Notice> done = NoticeOnceTheQueueEnds();
    ASSERT_TRUE(done);
    EXPECT_EQ(done->text, "Done!");
    ASSERT_TRUE(DismissNotice(*done));
    ASSERT_TRUE(QueueEnded());
    int handles = CountProcessHandles(program.processId);
    int threads = CountThreads(program.processId);

    // Every tape image exists now: Yes replaces them. The question follows
    // a look at each recording and each tape image, some seconds under load.
    Click(Item(IDC_GO));
    std::optional<Notice> replace = WaitForNotice(program, kRunWaitMs);
    ASSERT_TRUE(replace);
    EXPECT_EQ(replace->text, "1000 tape images already exist:\n" + Image(0) + "\n" + Image(1) +
                                 "\n" + Image(2) + "\n" + Image(3) + "\n" + Image(4) +
                                 "\nand 995 more\nReplace them?");
    ASSERT_TRUE(AnswerNotice(*replace, IDYES));
    std::optional<Notice> closing = NoticeOnceTheQueueEnds();
    ASSERT_TRUE(closing);
    EXPECT_EQ(closing->text, "Done!");
    ASSERT_TRUE(DismissNotice(*closing));
    ASSERT_TRUE(QueueEnded());
    std::string pane = WholeReport();

    EXPECT_NE(pane.find("Tape images: 1000 written, 0 not written, 0 skipped, 0 stopped, 0 not started"),
              std::string::npos);
    std::size_t results = 0;
    for (std::size_t at = pane.find("\r\n Done!\r\n"); at != std::string::npos;
         at = pane.find("\r\n Done!\r\n", at + 1))
        ++results;
    EXPECT_EQ(results, static_cast<std::size_t>(kCount));
    ASSERT_GT(handles, 0) << "the handle table cannot be read";
    EXPECT_LE(CountProcessHandles(program.processId), handles + 10);
    EXPECT_LE(CountThreads(program.processId), threads);
    EXPECT_EQ(ChildProcessId(program.processId, "varkelto.exe"), 0u) << "a converter is left";
}

namespace {

std::size_t Occurrences(const std::string& text, const std::string& what)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

std::string ShortName(const std::string& path)
{
    char shortName[MAX_PATH];
    DWORD length = GetShortPathNameA(path.c_str(), shortName, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::string(shortName) : std::string();
}

// b.wav in `folder`, and b.voc beside it named another way: their tape
// images are one file.
struct SameImageCase {
    const char* name;
    const char* folder;
    std::string (*secondName)(const std::string& top, const std::string& folder);
};

void PrintTo(const SameImageCase& row, std::ostream* out)
{
    *out << row.name;
}

class SameImage : public Queue, public testing::WithParamInterface<SameImageCase> {};

}  // namespace

TEST_P(SameImage, IsMadeByOneRecordingAlone)
{
    const SameImageCase& c = GetParam();
    ASSERT_TRUE(MadeFolder());
    std::string tapes = recordings + "\\" + c.folder;
    ASSERT_TRUE(CreateSmallFile(tapes + "\\b.wav"));
    ASSERT_TRUE(CreateSmallFile(tapes + "\\b.voc"));
    bool linked = std::string(c.name) == "LinkedFolder";
    if (linked) {
        ASSERT_TRUE(MakeSymbolicLink(recordings, c.folder, "link"));
    }
    std::string second = c.secondName(recordings, tapes);
    ASSERT_FALSE(second.empty());
    Start(true, std::string(),
          L"\"" + Widened(tapes + "\\b.wav") + L"\" \"" + Widened(second) + L"\"");

    PostCommand(dialog, IDC_GO);
    ClosesWith(Warning("1 of 2 tape images written"));
    std::string pane = WholeReport();

    EXPECT_EQ(Occurrences(pane, "\r\n Skipped: Same tape image as an earlier recording\r\n"), 1u)
        << pane;
    EXPECT_EQ(Occurrences(pane, "\r\n Done!\r\n"), 1u) << pane;
    EXPECT_TRUE(FileExists(tapes + "\\b.cdt"));
    if (linked) {
        EXPECT_TRUE(RemoveSymbolicLink(recordings, "link"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Spellings, SameImage,
    testing::Values(
        SameImageCase{"Case", "tapes",
                      [](const std::string&, const std::string& folder) {
                          return folder + "\\B.voc";
                      }},
        SameImageCase{"Dot", "tapes",
                      [](const std::string&, const std::string& folder) {
                          return folder + "\\.\\b.voc";
                      }},
        SameImageCase{"DotDot", "tapes",
                      [](const std::string& top, const std::string&) {
                          return top + "\\other\\..\\tapes\\b.voc";
                      }},
        SameImageCase{"Slash", "tapes",
                      [](const std::string& top, const std::string&) {
                          return top + "/tapes/b.voc";
                      }},
        SameImageCase{"LinkedFolder", "tapes",
                      [](const std::string& top, const std::string&) {
                          return top + "\\link\\b.voc";
                      }},
        SameImageCase{"ShortFolderName", "a folder with a long name",
                      [](const std::string&, const std::string& folder) {
                          std::string shortFolder = ShortName(folder);
                          return shortFolder.empty() || shortFolder == folder
                                     ? std::string()
                                     : shortFolder + "\\b.voc";
                      }}),
    RowName());

// A recording named by its short name makes a tape image named after its
// long one.
TEST_F(Queue, ARecordingNamedByItsShortNameMakesItsLongNamedImage)
{
    ASSERT_TRUE(MadeFolder());
    std::string longName = recordings + "\\a recording with a long name.wav";
    ASSERT_TRUE(CreateSmallFile(longName));
    ASSERT_TRUE(CreateSmallFile(Recording(0)));
    std::string shortName = ShortName(longName);
    ASSERT_NE(shortName, longName);
    Start(true, std::string(),
          L"\"" + Widened(shortName) + L"\" \"" + Widened(Recording(0)) + L"\"");

    PostCommand(dialog, IDC_GO);
    Done();
    std::string pane = WholeReport();

    EXPECT_TRUE(FileExists(recordings + "\\a recording with a long name.cdt")) << pane;
    std::string folderAsGiven = shortName.substr(0, shortName.rfind('\\'));
    EXPECT_NE(pane.find("Destination : " + folderAsGiven + "\\a recording with a long name.cdt"),
              std::string::npos)
        << pane;
}

namespace {

// While r0 runs, another program writes a file at r1's tape image name:
// one that was not there at Go, or one made anew after the program deleted
// the file the user agreed to replace (Wine's file system gives it the old
// one's index, and Wine a creation time that follows writes). Either way r1
// is skipped and that file left as it is.
struct AppearedCase {
    const char* name;
    bool agreedAtGo;
};

void PrintTo(const AppearedCase& row, std::ostream* out)
{
    *out << row.name;
}

class AppearedAfterGo : public Queue, public testing::WithParamInterface<AppearedCase> {};

}  // namespace

TEST_P(AppearedAfterGo, IsNeverReplaced)
{
    const AppearedCase& c = GetParam();
    int processors = Processors();
    ASSERT_TRUE(MadeFolder());
    std::vector<std::string> actions;
    for (int i = 0; i < processors; ++i)
        actions.push_back(LogAction() + " --sleep=1500");
    actions.push_back(LogAction());
    StartWith(actions);
    int last = processors;
    if (c.agreedAtGo) {
        ASSERT_TRUE(CreateSmallFile(Image(last)));
    }

    PostCommand(dialog, IDC_GO);
    if (c.agreedAtGo) {
        std::optional<Notice> question = WaitForNotice(program);
        ASSERT_TRUE(question);
        EXPECT_EQ(SeenOf(*question), (Seen{"Replace", Image(last) + " already exists. Replace it?",
                                           NoticeIcon::Question, dialog}));
        ASSERT_TRUE(AnswerNotice(*question, IDYES));
    }
    ASSERT_TRUE(WaitUntil(kRunWaitMs, [&] {
        return CountStarting(LogLines(Log()), "start ") == processors;
    }));
    if (c.agreedAtGo) {
        ASSERT_TRUE(DeleteFileA(Image(last).c_str()));
    }
    std::FILE* other = std::fopen(Image(last).c_str(), "wb");
    ASSERT_NE(other, nullptr);
    std::fputs("another program's", other);
    std::fclose(other);
    ClosesWith(Warning(std::to_string(processors) + " of " + std::to_string(processors + 1) +
                           " tape images written"));
    std::string pane = WholeReport();

    EXPECT_EQ(FileText(Image(last)), "another program's");
    EXPECT_NE(pane.find(Name(last) + ".tmp\r\n \r\n Skipped: Tape image appeared after Go\r\n"),
              std::string::npos)
        << pane;
    EXPECT_EQ(CountStarting(LogLines(Log()), "start "), processors);
}

INSTANTIATE_TEST_SUITE_P(Images, AppearedAfterGo,
                         testing::Values(AppearedCase{"NotThereAtGo", false},
                                         AppearedCase{"MadeAnewAtAnAgreedName", true}),
                         RowName());

// Stop's Yes comes after every converter has ended by itself: nothing was
// stopped, and the queue ends as it would have.
TEST_F(Queue, AStopAfterEveryRunEndedLeavesDone)
{
    ASSERT_TRUE(MadeFolder());
    StartWith({LogAction() + " --sleep=500", LogAction() + " --sleep=500"});
    PostCommand(dialog, IDC_GO);
    ASSERT_TRUE(WaitUntil(kRunWaitMs, [&] { return CountStarting(LogLines(Log()), "start ") == 2; }));
    PostCommand(dialog, IDC_GO);
    std::optional<Notice> question = Asked("Stop the conversions?");
    ASSERT_TRUE(question);
    ASSERT_TRUE(WaitUntil(kRunWaitMs, [&] { return CountStarting(LogLines(Log()), "end ") == 2; }));
    Sleep(300);
    ASSERT_TRUE(AnswerNotice(*question, IDYES));

    Done();
    std::string pane = WholeReport();
    EXPECT_NE(pane.find("Tape images: 2 written, 0 not written, 0 skipped, 0 stopped, 0 not started"),
              std::string::npos)
        << pane;
}

// A name that leads nowhere at Go, and a recording that has become a folder,
// are skipped, each with its reason; the others run.
TEST_F(Queue, SkipsARecordingNotFoundAndOneThatBecameAFolder)
{
    ASSERT_TRUE(MadeFolder());
    ASSERT_TRUE(CreateSmallFile(Recording(0)));
    ASSERT_TRUE(CreateSmallFile(Recording(1)));
    std::string missing = recordings + "\\missing.wav";
    Start(true, std::string(),
          L"\"" + Widened(Recording(0)) + L"\" \"" + Widened(Recording(1)) + L"\" \"" +
              Widened(missing) + L"\"");
    ASSERT_TRUE(WaitUntil(kWaitMs, [&] { return Text(Item(IDC_LOG)).find("missing") != std::string::npos; }));
    ASSERT_TRUE(DeleteFileA(Recording(1).c_str()));
    ASSERT_TRUE(CreateDirectoryA(Recording(1).c_str(), nullptr));

    PostCommand(dialog, IDC_GO);
    ClosesWith(Warning("1 of 3 tape images written"));
    std::string pane = WholeReport();

    EXPECT_NE(pane.find("missing.tmp\r\n \r\n Skipped: Recording not found\r\n"), std::string::npos)
        << pane;
    EXPECT_NE(pane.find(Name(1) + ".tmp\r\n \r\n Skipped: Source is a folder, not a file\r\n"),
              std::string::npos)
        << pane;
    EXPECT_FALSE(FileExists(recordings + "\\missing.cdt"));
    EXPECT_FALSE(FileExists(Image(1)));
}

// A name longer than any path the converter takes is skipped, and the report
// shows it whole.
TEST_F(Queue, TheReportNamesARecordingWhole)
{
    ASSERT_TRUE(MadeFolder());
    ASSERT_TRUE(CreateSmallFile(Recording(0)));
    std::string longName = recordings + "\\" + std::string(280 - recordings.size(), 'n') + ".wav";
    Start(true, std::string(),
          L"\"" + Widened(Recording(0)) + L"\" \"" + Widened(longName) + L"\"");

    PostCommand(dialog, IDC_GO);
    ClosesWith(Warning("1 of 2 tape images written"));
    std::string pane = WholeReport();

    std::string stem = longName.substr(0, longName.size() - 4);
    EXPECT_NE(pane.find("Source : " + longName + "\r\n Destination : " + stem +
                        ".cdt\r\n Switch : \r\n tmp file : " + stem +
                        ".tmp\r\n \r\n Skipped: Source path too long\r\n"),
              std::string::npos)
        << pane;
}

// No converter where the program looks: each start fails, and the pane
// ends, as after a single run, by saying where the converter belongs.
TEST_F(Queue, AQueueWhoseConverterCannotStartSaysWhereItBelongs)
{
    ASSERT_TRUE(MadeFolder());
    ASSERT_TRUE(CreateSmallFile(Recording(0)));
    ASSERT_TRUE(CreateSmallFile(Recording(1)));
    Start(false, std::string(),
          L"\"" + Widened(Recording(0)) + L"\" \"" + Widened(Recording(1)) + L"\"");

    PostCommand(dialog, IDC_GO);
    ClosesWith(Warning("0 of 2 tape images written"));
    std::string pane = WholeReport();

    EXPECT_EQ(Occurrences(pane, "\r\n Can't start console app\r\n"), 2u) << pane;
    EXPECT_NE(pane.find("0 stopped, 0 not started"), std::string::npos) << pane;
    // Whatever the pane shows at the end, the line follows it on its own.
    std::string ending = "\r\n " + CantStartLine();
    EXPECT_TRUE(WaitUntil(kWaitMs, [&] {
        std::string shown = Text(Item(IDC_LOG));
        return shown.size() >= ending.size() &&
               shown.compare(shown.size() - ending.size(), ending.size(), ending) == 0;
    })) << Text(Item(IDC_LOG));
}

// While the queue runs the window takes no drop, and says so to the
// pointer; once it has ended it takes them again.
TEST_F(Queue, RefusesADropWhileItRuns)
{
    ASSERT_TRUE(MadeFolder());
    StartWith({LogAction() + " --sleep=1500", LogAction() + " --sleep=1500"});
    auto acceptsDrops = [&] { return (GetWindowLongW(dialog, GWL_EXSTYLE) & WS_EX_ACCEPTFILES) != 0; };
    EXPECT_TRUE(acceptsDrops());

    PostCommand(dialog, IDC_GO);
    ASSERT_TRUE(WaitUntil(kRunWaitMs, [&] { return CountStarting(LogLines(Log()), "start ") == 2; }));
    EXPECT_FALSE(acceptsDrops());
    Done();
    EXPECT_TRUE(acceptsDrops());
}

// A folder named beside one that holds recordings, but holding none itself,
// is noted in the pane below the queue.
TEST_F(Queue, NotesANamedFolderWithoutRecordings)
{
    ASSERT_TRUE(MadeFolder());
    ASSERT_TRUE(CreateSmallFile(recordings + "\\full\\a.wav"));
    ASSERT_TRUE(CreateSmallFile(recordings + "\\full\\b.wav"));
    ASSERT_TRUE(CreateDirectoryA((recordings + "\\empty").c_str(), nullptr));
    Start(true, std::string(),
          L"\"" + Widened(recordings + "\\full") + L"\" \"" + Widened(recordings + "\\empty\\") +
              L"\"");

    EXPECT_TRUE(WaitUntil(kWaitMs, [&] {
        std::string shown = Text(Item(IDC_LOG));
        return shown.find("b.cdt\r\n No recordings in " + recordings + "\\empty\\") !=
               std::string::npos;
    })) << Text(Item(IDC_LOG));
    EXPECT_EQ(Text(Item(IDC_SOURCE)), QueueLine(2));
}
