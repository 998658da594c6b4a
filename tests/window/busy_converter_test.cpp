// A converter never waits for the window, and the window never waits for
// the converter: a flood of output leaves the dialog answering, a question
// or a menu left open holds up no write, and Stop and Quit work also once
// the converter has ended and something it started holds its output.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>

#include "child_processes.h"
#include "converter_signal.h"
#include "runner/console_runner.h"
#include "window/long_run_fixture.h"

namespace {

// What the user is promised within a second, with a second more for a busy
// machine.
constexpr DWORD kPromptlyMs = 2000;

// Asks the dialog for a WM_NULL every 100 ms for `forMs`; false at the
// first that it did not answer promptly. `longestMs` gets the longest wait.
bool AnswersThroughout(HWND dialog, DWORD forMs, DWORD& longestMs)
{
    longestMs = 0;
    DWORD start = GetTickCount();
    while (GetTickCount() - start < forMs) {
        DWORD asked = GetTickCount();
        DWORD_PTR result = 0;
        if (!SendMessageTimeoutA(dialog, WM_NULL, 0, 0, SMTO_NORMAL, kPromptlyMs, &result))
            return false;
        DWORD waited = GetTickCount() - asked;
        if (waited > longestMs)
            longestMs = waited;
        Sleep(100);
    }
    return true;
}

std::size_t TextLength(HWND window)
{
    DWORD_PTR length = 0;
    SendMessageTimeoutA(window, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, kWaitMs, &length);
    return length;
}

struct FloodCase {
    const char* name;
    bool quit;  // the close box, else Stop
};

void PrintTo(const FloodCase& row, std::ostream* out)
{
    *out << row.name;
}

class FloodOfOutput : public LongRun, public testing::WithParamInterface<FloodCase> {};

}  // namespace

// Pieces of 64 KiB as fast as the pipe takes them, for a minute.
TEST_P(FloodOfOutput, LeavesTheWindowAnsweringAndYesEndsTheRun)
{
    const FloodCase& c = GetParam();
    std::string destination = folder + "\\out.cdt";
    ConverterSignal ready("flood");
    std::string actions =
        "--tape-now " + ready.Action() + " --write-size=65536 --print-for=60000";
    StartRun(actions, destination);
    ASSERT_TRUE(ready.WaitSet(kWaitMs)) << "the converter did not start";
    HANDLE converter = OpenConverter();
    ASSERT_NE(converter, nullptr);

    DWORD longestMs = 0;
    EXPECT_TRUE(AnswersThroughout(dialog, 4000, longestMs)) << "no answer within a second";
    std::printf("longest answer during the flood: %lu ms\n", longestMs);

    if (c.quit)
        ClickCloseBox(dialog);
    else
        Click(Item(IDC_GO));
    std::optional<Notice> question = WaitForNotice(program, kPromptlyMs);
    ASSERT_TRUE(question) << "no question within a second";
    EXPECT_EQ(SeenOf(*question),
              Question(c.quit ? "Stop the conversion and quit?" : "Stop the conversion?"));
    ASSERT_TRUE(AnswerNotice(*question, IDYES));

    if (c.quit) {
        EXPECT_EQ(WaitForExit(program, kPromptlyMs), std::optional<DWORD>(0));
    } else {
        std::optional<Notice> closing = WaitForNotice(program, kPromptlyMs);
        ASSERT_TRUE(closing) << "the run did not end within a second";
        EXPECT_EQ(SeenOf(*closing), Information("Conversion stopped"));
        EXPECT_TRUE(SameText(Text(Item(IDC_LOG)),
                             Report("", actions, destination, "",
                                    FixturePattern(kCaptureLimit) + "\r\n Conversion stopped")));
        EXPECT_TRUE(DismissNotice(*closing));
    }
    EXPECT_EQ(WaitForSingleObject(converter, 0), WAIT_OBJECT_0) << "the converter runs on";
    CloseHandle(converter);
    EXPECT_FALSE(FileExists(destination)) << "the partial tape image is left";
}

INSTANTIATE_TEST_SUITE_P(Ways, FloodOfOutput,
                         testing::Values(FloodCase{"StopYes", false}, FloodCase{"CloseBoxYes", true}),
                         RowName());

namespace {

struct HoldCase {
    const char* name;
    bool systemMenu;  // the system menu, else the Stop question
};

void PrintTo(const HoldCase& row, std::ostream* out)
{
    *out << row.name;
}

class SteadyWriter : public LongRun, public testing::WithParamInterface<HoldCase> {};

}  // namespace

// A converter that writes 1 KiB every 10 ms for 6 s, while something of the
// window's is left open for 3 s of it: every write goes at once, and the
// pane grows meanwhile.
TEST_P(SteadyWriter, IsNeverHeldUpByWhatTheWindowHasOpen)
{
    const HoldCase& c = GetParam();
    ConverterSignal ready("steady-writer");
    std::string actions = ready.Action() +
                          " --longest-write=longest.txt --write-size=1024 --pace=6000 --print=614400";
    StartRun(actions);
    ASSERT_TRUE(ready.WaitSet(kWaitMs)) << "the converter did not start";
    Sleep(300);

    std::optional<Notice> question;
    if (c.systemMenu) {
        PostMessageA(dialog, WM_SYSCOMMAND, SC_KEYMENU, ' ');
        ASSERT_TRUE(WaitUntil(kWaitMs, [&] { return MenuShowing(program); }))
            << "the system menu did not open";
    } else {
        Click(Item(IDC_GO));
        question = Asked("Stop the conversion?");
        ASSERT_TRUE(question);
    }
    HWND pane = Item(IDC_LOG);
    std::size_t atOpen = TextLength(pane);
    Sleep(1500);
    EXPECT_GT(TextLength(pane), atOpen) << "the pane stood still";
    Sleep(1500);
    if (c.systemMenu) {
        SendMessageTimeoutA(dialog, WM_CANCELMODE, 0, 0, SMTO_NORMAL, kWaitMs, nullptr);
        EXPECT_TRUE(WaitUntil(kWaitMs, [&] { return !MenuShowing(program); }))
            << "the system menu stayed open";
    } else {
        ASSERT_TRUE(AnswerNotice(*question, IDNO));
    }

    EXPECT_TRUE(SameText(Done(), DoneReport("", actions, "out.cdt", "", FixturePattern(kCaptureLimit))));
    std::string longest = FileText(folder + "\\longest.txt");
    ASSERT_FALSE(longest.empty()) << "the converter recorded no writes";
    std::printf("longest write of the converter: %s ms\n", longest.c_str());
    EXPECT_LT(std::strtoul(longest.c_str(), nullptr, 10), 500u) << "the converter was held up";
}

INSTANTIATE_TEST_SUITE_P(Opened, SteadyWriter,
                         testing::Values(HoldCase{"StopQuestion", false}, HoldCase{"SystemMenu", true}),
                         RowName());

namespace {

struct LateYesCase {
    const char* name;
    bool quit;            // Quit, else Stop
    const char* actions;  // SIGNAL: where the converter tells it has started
    bool childLeft;       // the converter leaves a child of its own running
    const char* output;   // what the report holds of the output, before Yes
    bool cutShort;        // Yes ends a process of the run that still ran
};

void PrintTo(const LateYesCase& row, std::ostream* out)
{
    *out << row.name;
}

class YesAfterTheConverterEnded : public LongRun, public testing::WithParamInterface<LateYesCase> {};

}  // namespace

// The converter has ended by itself while the question was up, its tape
// written; a child it started may still run, for 30 s. Yes ends the run at
// once: as stopped if it ended anything that still ran, the tape the run
// made deleted; otherwise as an ordinary run, whatever the converter's exit
// code, the tape kept.
TEST_P(YesAfterTheConverterEnded, IsAStopOnlyIfItEndsWhatStillRan)
{
    const LateYesCase& c = GetParam();
    std::string destination = folder + "\\out.cdt";
    ConverterSignal ready("yes-after-the-end");
    std::string actions = c.actions;
    actions.replace(actions.find("SIGNAL"), 6, ready.Action());
    StartRun(actions, destination);
    ASSERT_TRUE(ready.WaitSet(kWaitMs)) << "the converter did not start";
    DWORD converterId = ChildProcessId(program.processId, "varkelto.exe");
    HANDLE converter = OpenProcess(SYNCHRONIZE, FALSE, converterId);
    ASSERT_NE(converter, nullptr);
    HANDLE child = nullptr;
    if (c.childLeft) {
        child = OpenProcess(SYNCHRONIZE, FALSE, ChildProcessId(converterId, "varkelto.exe"));
        ASSERT_NE(child, nullptr);
    }

    Click(Item(c.quit ? IDC_QUIT : IDC_GO));
    std::optional<Notice> question =
        Asked(c.quit ? "Stop the conversion and quit?" : "Stop the conversion?");
    ASSERT_TRUE(question);
    EXPECT_EQ(WaitForSingleObject(converter, kWaitMs), WAIT_OBJECT_0) << "the converter did not end";
    CloseHandle(converter);
    EXPECT_TRUE(WaitUntil(kWaitMs, [&] { return Text(Item(IDC_LOG)).find(c.output) != std::string::npos; }))
        << "the output did not come";
    ASSERT_TRUE(AnswerNotice(*question, IDYES));

    if (c.quit) {
        EXPECT_EQ(WaitForExit(program, kPromptlyMs), std::optional<DWORD>(0));
    } else {
        std::optional<Notice> closing = WaitForNotice(program, kPromptlyMs);
        ASSERT_TRUE(closing) << "the run did not end within a second";
        std::string report = Report("", actions, destination, "", c.output);
        if (c.cutShort) {
            EXPECT_EQ(SeenOf(*closing), Information("Conversion stopped"));
            report += "\r\n Conversion stopped";
        } else {
            EXPECT_EQ(SeenOf(*closing), DoneNotice());
            report += kFixtureImageLine;
        }
        EXPECT_TRUE(SameText(Text(Item(IDC_LOG)), report));
        EXPECT_TRUE(DismissNotice(*closing));
    }
    if (child) {
        EXPECT_EQ(WaitForSingleObject(child, kPromptlyMs), WAIT_OBJECT_0) << "its child runs on";
        CloseHandle(child);
    }
    EXPECT_EQ(FileExists(destination), !c.cutShort);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, YesAfterTheConverterEnded,
    testing::Values(
        LateYesCase{"StopWhileItsChildHoldsTheOutput", false,
                    "--tape-now --spawn=30000 SIGNAL --sleep=300 --text=finished", true, "finished",
                    true},
        LateYesCase{"QuitWhileItsChildHoldsTheOutput", true,
                    "--tape-now --spawn=30000 SIGNAL --sleep=300 --text=finished", true, "finished",
                    true},
        LateYesCase{"QuitAfterItEnded", true, "--tape-now SIGNAL --sleep=300 --text=finished", false,
                    "finished", false},
        // 0x53544F50, the code a stop ends the run's processes with.
        LateYesCase{"StopAfterItEndedWithTheStopsOwnCode", false,
                    "--tape-now SIGNAL --sleep=300 --text=finished --exit=1398034256", false,
                    "finished", false},
        // A wrapper: its child does the work, and writes the tape.
        LateYesCase{"StopWhileAWrappersChildWrites", false, "--wrap=30000 SIGNAL --sleep=300", true,
                    "working", true}),
    RowName());
