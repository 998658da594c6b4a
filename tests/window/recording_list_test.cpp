// The list of recordings through the real window: each row's state as its
// run ends, in whatever order; the selected row's report in the pane, live
// while it runs; the list after the queue, after the next load and Go; the
// keyboard. And the queue's pace beside it: one converter for each
// processor whatever the window has open, a quick start under a flood of
// output, Stop and Quit at once with 1,000 recordings queued.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "child_processes.h"
#include "converter_signal.h"
#include "conversion/report.h"
#include "window/queue_fixture.h"

namespace {

using Table = std::vector<std::vector<std::string>>;

class RecordingList : public Queue {
protected:
    // The recordings named, each with its actions, in the queue's folder;
    // the program started with them on its command line.
    void StartWithNamed(const std::vector<std::pair<std::string, std::string>>& named)
    {
        ASSERT_TRUE(MadeFolder());
        std::wstring arguments;
        for (const auto& [name, actions] : named) {
            ASSERT_TRUE(WriteRecording(recordings + "\\" + name, actions));
            arguments += L" \"" + Widened(recordings + "\\" + name) + L"\"";
        }
        Start(true, std::string(), arguments);
        ASSERT_TRUE(WaitUntil(kWaitMs, [&] { return Rows().size() == named.size(); }))
            << "the list has " << Rows().size() << " rows";
    }

    bool WaitForRows(const Table& expected, DWORD timeoutMs = kRunWaitMs)
    {
        return WaitUntil(timeoutMs, [&] { return Rows() == expected; });
    }

    // The pane's text once it is `expected`, or what it held at the end.
    testing::AssertionResult PaneShows(const std::string& expected, DWORD timeoutMs = kWaitMs)
    {
        std::string shown;
        if (WaitUntil(timeoutMs, [&] { return (shown = Text(Item(IDC_LOG))) == expected; }))
            return testing::AssertionSuccess();
        return SameText(shown, expected);
    }

    bool PaneHolds(const std::string& part, DWORD timeoutMs = kWaitMs)
    {
        return WaitUntil(timeoutMs, [&] { return Text(Item(IDC_LOG)).find(part) != std::string::npos; });
    }

    bool Select(int row) { return SelectListRow(program, Item(IDC_RECORDINGS), row); }
};

}  // namespace

// The converters end in the opposite order of the queue's, one of each kind;
// a recording is skipped; one converter for each processor runs on until
// Stop, and two never start. Each row says so as the user reads it.
TEST_F(RecordingList, EachRowTellsItsRecordingsStateAsItsRunEnds)
{
    int processors = Processors();
    std::vector<std::pair<std::string, std::string>> named = {
        {"r0.voc", "--sleep=1500"},
        {"r0.wav", ""},
        {"r1.wav", "--sleep=1000 --no-tape"},
        {"r2.wav", "--sleep=500 --crash"}};
    int sleepers = processors + 2;
    for (int i = 3; i < 3 + sleepers; ++i)
        named.push_back({Name(i) + ".wav", "--no-tape --sleep=30000"});
    StartWithNamed(named);
    auto rows = [&](const std::vector<std::string>& states) {
        Table table;
        for (std::size_t i = 0; i < named.size(); ++i) {
            std::string image = named[i].first.substr(0, named[i].first.size() - 4) + ".cdt";
            table.push_back({named[i].first, states[i], image});
        }
        return table;
    };
    std::vector<std::string> states(named.size(), "waiting");
    EXPECT_EQ(Rows(), rows(states));

    PostCommand(dialog, IDC_GO);
    states[0] = "written";
    states[1] = "skipped: Same tape image as an earlier recording";
    states[2] = "not written: Destination file not written";
    states[3] = "crashed: Converter crashed; destination file not written";
    // Three ended, so three more have started: two wait.
    for (std::size_t i = 4; i < named.size() - 2; ++i)
        states[i] = "converting";
    EXPECT_TRUE(WaitForRows(rows(states))) << testing::PrintToString(Rows());

    PostCommand(dialog, IDC_GO);
    std::optional<Notice> question = Asked("Stop the conversions?");
    ASSERT_TRUE(question);
    ASSERT_TRUE(AnswerNotice(*question, IDYES));
    ClosesWith(Warning("Conversions stopped: 1 of " + std::to_string(named.size()) +
                       " tape images written"));
    for (std::size_t i = 4; i < named.size(); ++i)
        states[i] = i < named.size() - 2 ? "stopped" : "not started";
    EXPECT_EQ(Rows(), rows(states));
}

// Nothing selected, the pane follows the first unfinished recording; a
// selected row's report shows, whole for one that has ended, growing for
// one that runs; the selection taken away, the pane follows again.
TEST_F(RecordingList, SelectedRowsReportShowsInThePaneLiveWhileItRuns)
{
    ConverterSignal goOn("list-live");
    StartWith({"--text=output of r0", "--text=first half\r\n --wait-for=" + goOn.name +
                                          " --text=second half --sleep=30000"});
    std::string head = BuildReportHead();

    PostCommand(dialog, IDC_GO);
    ASSERT_TRUE(WaitForRows({{"r0.wav", "written", "r0.cdt"}, {"r1.wav", "converting", "r1.cdt"}}));
    EXPECT_TRUE(PaneHolds("first half")) << Text(Item(IDC_LOG));
    EXPECT_EQ(Text(Item(IDC_LOG)).find("output of r0"), std::string::npos);

    ASSERT_TRUE(Select(0));
    EXPECT_TRUE(PaneShows(head + RunReport(0, "output of r0", "Done!")));
    EXPECT_EQ(SelectedListRow(Item(IDC_RECORDINGS)), 0);

    ASSERT_TRUE(Select(1));
    EXPECT_TRUE(PaneHolds("first half"));
    std::string before = Text(Item(IDC_LOG));
    EXPECT_EQ(before.find("second half"), std::string::npos);
    SetEvent(goOn.event);
    EXPECT_TRUE(PaneHolds("second half")) << "the pane did not follow the running one";
    EXPECT_EQ(Text(Item(IDC_LOG)).compare(0, before.size(), before), 0);
    EXPECT_EQ(Rows()[1][1], "converting");

    ASSERT_TRUE(Select(0));
    EXPECT_TRUE(PaneShows(head + RunReport(0, "output of r0", "Done!")));
    ASSERT_TRUE(Select(-1));
    EXPECT_TRUE(PaneHolds("second half")) << "with nothing selected the pane left the running one";

    PostCommand(dialog, IDC_GO);
    std::optional<Notice> question = Asked("Stop the conversions?");
    ASSERT_TRUE(question);
    ASSERT_TRUE(AnswerNotice(*question, IDYES));
    ClosesWith(Information("Conversions stopped: 1 of 2 tape images written"));
    ASSERT_TRUE(Select(1));
    EXPECT_TRUE(PaneShows(head + RunReport(1, "first half\r\nsecond half", "Conversion stopped")));
}

// The list stays after the queue; a recording dropped replaces it, and the
// single run's Go gives its one row, which stays until the next load.
TEST_F(RecordingList, StaysAfterTheQueueUntilTheNextLoadOrGo)
{
    StartWith({"", ""});
    PostCommand(dialog, IDC_GO);
    Done();
    Table ran = {{"r0.wav", "written", "r0.cdt"}, {"r1.wav", "written", "r1.cdt"}};
    EXPECT_EQ(Rows(), ran);
    Sleep(500);
    EXPECT_EQ(Rows(), ran);

    std::string single = recordings + "\\single.wav";
    ASSERT_TRUE(WriteRecording(single, "--text=single output"));
    ASSERT_TRUE(DropFiles(program, dialog, {Widened(single)}));
    ASSERT_TRUE(WaitForText(Item(IDC_SOURCE), single));
    EXPECT_TRUE(WaitForRows({}, kWaitMs)) << testing::PrintToString(Rows());

    PostCommand(dialog, IDC_GO);
    std::string pane = Done();
    EXPECT_EQ(Rows(), (Table{{"single.wav", "written", "single.cdt"}}));
    EXPECT_TRUE(SameText(pane, DoneReport("", single, recordings + "\\single.cdt",
                                          recordings + "\\single.tmp", "single output")));

    std::string next = recordings + "\\next.wav";
    ASSERT_TRUE(CreateSmallFile(next));
    ASSERT_TRUE(DropFiles(program, dialog, {Widened(next)}));
    ASSERT_TRUE(WaitForText(Item(IDC_SOURCE), next));
    EXPECT_TRUE(WaitForRows({}, kWaitMs)) << testing::PrintToString(Rows());
}

// Tab reaches the list; the arrow keys move the selection, and the pane
// shows each row's report as it comes.
TEST_F(RecordingList, ArrowKeysMoveTheSelectionAndThePaneFollows)
{
    StartWith({"--text=output of r0", "--text=output of r1", "--text=output of r2"});
    PostCommand(dialog, IDC_GO);
    Done();
    HWND list = Item(IDC_RECORDINGS);
    for (int presses = 0; presses < 12 && Focused(dialog) != list; ++presses) {
        ASSERT_TRUE(PressKeyOnKeyboard(dialog, VK_TAB));
        Sleep(50);
    }
    ASSERT_EQ(Focused(dialog), list) << "Tab did not reach the list";

    std::string head = BuildReportHead();
    struct Step {
        UINT key;
        int row;
    };
    for (Step step : {Step{VK_DOWN, 0}, Step{VK_DOWN, 1}, Step{VK_DOWN, 2}, Step{VK_UP, 1}}) {
        ASSERT_TRUE(PressKeyOnKeyboard(dialog, step.key));
        EXPECT_TRUE(WaitUntil(kWaitMs, [&] { return SelectedListRow(list) == step.row; }))
            << "row " << SelectedListRow(list) << " selected, not " << step.row;
        EXPECT_TRUE(PaneShows(head + RunReport(step.row, "output of " + Name(step.row), "Done!")));
    }
}

// A long report's rest goes into the pane a slice at a time once its run has
// ended: another row selected meanwhile shows its own report alone, and the
// long one, selected again, shows whole.
TEST_F(RecordingList, AnotherRowSelectedWhileALongReportFillsThePaneShowsAlone)
{
    ConverterSignal goOn("list-long");
    StartWith({"--wait-for=" + goOn.name + " --print=409600", "--text=output of r1", "--sleep=30000"});
    std::string head = BuildReportHead();
    std::string longReport = head + RunReport(0, FixturePattern(409600), "Done!");

    PostCommand(dialog, IDC_GO);
    ASSERT_TRUE(WaitForRows({{"r0.wav", "converting", "r0.cdt"},
                             {"r1.wav", "written", "r1.cdt"},
                             {"r2.wav", "converting", "r2.cdt"}}));
    ASSERT_TRUE(Select(0));
    SetEvent(goOn.event);
    HWND pane = Item(IDC_LOG);
    ASSERT_TRUE(WaitUntil(kRunWaitMs, [&] { return Ask(pane, WM_GETTEXTLENGTH) > 100000; }));
    LRESULT taken = Ask(pane, WM_GETTEXTLENGTH);
    ASSERT_TRUE(Select(1));
    std::string shortReport = head + RunReport(1, "output of r1", "Done!");
    EXPECT_TRUE(PaneShows(shortReport))
        << "selected with " << taken << " of " << longReport.size() << " in the pane";
    // Long enough for the rest's next slices to have come, were they to.
    Sleep(500);
    EXPECT_TRUE(SameText(Text(pane), shortReport));

    ASSERT_TRUE(Select(0));
    EXPECT_TRUE(PaneShows(longReport, kRunWaitMs));

    PostCommand(dialog, IDC_GO);
    std::optional<Notice> question = Asked("Stop the conversions?");
    ASSERT_TRUE(question);
    ASSERT_TRUE(AnswerNotice(*question, IDYES));
    ClosesWith(Information("Conversions stopped: 2 of 3 tape images written"));
}

namespace {

// What is held open for 3 s while the queue runs.
enum class Held { StopQuestion, SystemMenu, ListMenu };

struct HeldCase {
    const char* name;
    Held held;
};

void PrintTo(const HeldCase& row, std::ostream* out)
{
    *out << row.name;
}

class HeldOpen : public RecordingList, public testing::WithParamInterface<HeldCase> {};

}  // namespace

// r0, which the pane follows, prints 400 KB in pieces of 64 KiB and runs
// on; short converters go through the other slots, timed to end 300 ms
// apart, which leaves room for a start between two ends on a busy machine. While something is held open for 3 s, converters start
// and end and the title counts; and whenever one ends while more wait,
// every slot is busy.
TEST_P(HeldOpen, OneConverterRunsForEachProcessorWhileMoreWait)
{
    const HeldCase& c = GetParam();
    int processors = Processors();
    int slots = processors - 1;
    int count = 1 + slots + 4;
    constexpr int kApartMs = 300;
    constexpr int kFirstEndMs = 2000;  // every slot filled by then, on a busy machine too
    ASSERT_TRUE(MadeFolder());
    std::vector<std::string> actions = {LogAction() + " --write-size=65536 --print=409600 --sleep=" +
                                        std::to_string(kFirstEndMs + kApartMs * count)};
    // The n-th ends at kFirstEndMs + n * kApartMs, in the slot that the one
    // `slots` before it left.
    for (int n = 0; n < count - 1; ++n)
        actions.push_back(LogAction() + " --sleep=" +
                          std::to_string(n < slots ? kFirstEndMs + kApartMs * n : kApartMs * slots));
    StartWith(actions);

    PostCommand(dialog, IDC_GO);
    ASSERT_TRUE(WaitUntil(kRunWaitMs, [&] { return CountStarting(LogLines(Log()), "end ") > 0; }));
    std::optional<Notice> question;
    switch (c.held) {
    case Held::StopQuestion:
        PostCommand(dialog, IDC_GO);
        question = Asked("Stop the conversions?");
        ASSERT_TRUE(question);
        break;
    case Held::SystemMenu:
        PostMessageA(dialog, WM_SYSCOMMAND, SC_KEYMENU, ' ');
        ASSERT_TRUE(WaitUntil(kWaitMs, [&] { return MenuShowing(program); })) << "no system menu";
        break;
    case Held::ListMenu:
        PostMessageA(dialog, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Item(IDC_RECORDINGS)), -1);
        ASSERT_TRUE(WaitUntil(kWaitMs, [&] { return MenuShowing(program); })) << "no context menu";
        break;
    }
    std::vector<std::string> atOpen = LogLines(Log());
    std::string titleAtOpen = TitleShown();
    Sleep(3000);
    std::vector<std::string> atClose = LogLines(Log());
    EXPECT_GT(CountStarting(atClose, "start "), CountStarting(atOpen, "start ")) << "no converter started";
    EXPECT_GT(CountStarting(atClose, "end "), CountStarting(atOpen, "end ")) << "no converter ended";
    EXPECT_NE(TitleShown(), titleAtOpen) << "the title stood still";
    if (question) {
        ASSERT_TRUE(AnswerNotice(*question, IDNO));
    } else {
        SendMessageTimeoutA(dialog, WM_CANCELMODE, 0, 0, SMTO_NORMAL, kWaitMs, nullptr);
        EXPECT_TRUE(WaitUntil(kWaitMs, [&] { return !MenuShowing(program); })) << "the menu stayed";
    }
    Done();

    std::vector<std::string> lines = LogLines(Log());
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(2 * count));
    int running = 0;
    int started = 0;
    for (const std::string& line : lines) {
        if (line.compare(0, 6, "start ") == 0) {
            ++started;
            ++running;
            EXPECT_LE(running, processors) << "at " << line;
        } else {
            if (started < count) {
                EXPECT_EQ(running, processors) << "at " << line;
            }
            --running;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Opened, HeldOpen,
                         testing::Values(HeldCase{"StopQuestion", Held::StopQuestion},
                                         HeldCase{"SystemMenu", Held::SystemMenu},
                                         HeldCase{"ListMenu", Held::ListMenu}),
                         RowName());

// 16 converters, each printing 500,000 bytes in pieces of 64 KiB: the pane
// that follows the first never holds the others back, so the last starts
// soon after Go, one more than the processors or not.
TEST_F(RecordingList, SixteenFloodsAllStartSoonAfterGo)
{
    constexpr int kCount = 16;
    ASSERT_TRUE(MadeFolder());
    std::vector<std::string> actions(kCount, LogAction() + " --write-size=65536 --print=500000");
    StartWith(actions);
    ASSERT_TRUE(WaitUntil(kWaitMs, [&] { return Rows().size() == kCount; }));

    DWORD go = GetTickCount();
    PostCommand(dialog, IDC_GO);
    DWORD firstEndMs = 0;
    ASSERT_TRUE(WaitUntil(kRunWaitMs, [&] {
        std::vector<std::string> lines = LogLines(Log());
        if (!firstEndMs && CountStarting(lines, "end ") > 0)
            firstEndMs = GetTickCount() - go;
        return CountStarting(lines, "start ") == kCount;
    }));
    DWORD lastStartMs = GetTickCount() - go;
    std::printf("16 floods: the first converter ended %lu ms after Go, the last started %lu ms\n",
                static_cast<unsigned long>(firstEndMs), static_cast<unsigned long>(lastStartMs));
    // The goal is a second. With the pane's work after the starts the last
    // came at 490-530 ms on 15 busy cores, 650-760 ms at twice that load;
    // with the pane first, 810-1,360 ms.
    EXPECT_LT(lastStartMs, 1200u);
    Done();
}

namespace {

struct ThousandCase {
    const char* name;
    bool quit;
};

void PrintTo(const ThousandCase& row, std::ostream* out)
{
    *out << row.name;
}

class StopAThousand : public RecordingList, public testing::WithParamInterface<ThousandCase> {};

}  // namespace

// 1,000 recordings in a folder: three end at once, one converter for each
// processor then runs with its tape image begun, the rest wait. After Yes
// the window is back at once, with the closing notice (or the program has
// ended); the three tape images stay, the partial ones go, no converter is
// left.
TEST_P(StopAThousand, EndsAtOnce)
{
    const ThousandCase& c = GetParam();
    constexpr int kCount = 1000;
    constexpr int kQuick = 3;
    int processors = Processors();
    ASSERT_TRUE(MadeFolder());
    for (int i = 0; i < kCount; ++i)
        ASSERT_TRUE(WriteRecording(Recording(i), LogAction() + (i < kQuick ? " --tape" : " --tape-now --sleep=30000")));
    Start(true, std::string(), L"\"" + Widened(recordings) + L"\"");
    ASSERT_TRUE(WaitUntil(kWaitMs, [&] { return Rows().size() == kCount; }));

    PostCommand(dialog, IDC_GO);
    ASSERT_TRUE(WaitUntil(kRunWaitMs, [&] {
        std::vector<std::string> lines = LogLines(Log());
        return CountStarting(lines, "start ") == kQuick + processors && CountStarting(lines, "end ") == kQuick;
    })) << "the converters did not start";

    PostCommand(dialog, c.quit ? IDC_QUIT : IDC_GO);
    std::optional<Notice> question = Asked(c.quit ? "Stop the conversions and quit?" : "Stop the conversions?");
    ASSERT_TRUE(question);
    DWORD yes = GetTickCount();
    PostMessageA(question->box, WM_COMMAND, IDYES, reinterpret_cast<LPARAM>(GetDlgItem(question->box, IDYES)));
    DWORD endedMs = 0;
    if (c.quit) {
        EXPECT_EQ(WaitForExit(program, 5000), std::optional<DWORD>(0));
        endedMs = GetTickCount() - yes;
    } else {
        ASSERT_TRUE(WaitUntilGone(question->box));
        std::optional<Notice> closing = WaitForNotice(program, 5000);
        endedMs = GetTickCount() - yes;
        ASSERT_TRUE(closing) << "no closing notice";
        EXPECT_EQ(SeenOf(*closing), Information("Conversions stopped: 3 of 1000 tape images written"));
        ExpectAtRest();
        EXPECT_EQ(TitleShown(), PROGRAM_TITLE);
        EXPECT_EQ(ChildProcessId(program.processId, "varkelto.exe"), 0u) << "a converter is left";
        EXPECT_TRUE(DismissNotice(*closing));
    }
    std::printf("%s with %d recordings queued: %lu ms from Yes to %s\n", c.name, kCount,
                static_cast<unsigned long>(endedMs), c.quit ? "the exit" : "the closing notice");
    EXPECT_LT(endedMs, 5000u);

    EXPECT_EQ(ChildProcessId(program.processId, "varkelto.exe"), 0u) << "a converter is left";
    for (int i = 0; i < kQuick + processors + 2; ++i)
        EXPECT_EQ(FileExists(Image(i)), i < kQuick) << Image(i);
    EXPECT_EQ(CountStarting(LogLines(Log()), "start "), kQuick + processors);
}

INSTANTIATE_TEST_SUITE_P(Endings, StopAThousand,
                         testing::Values(ThousandCase{"Stop", false}, ThousandCase{"Quit", true}),
                         RowName());
