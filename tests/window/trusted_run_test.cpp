// What the user can trust of a run, through the real window: "Done!" only
// after the destination was written, one request at a time however the
// input arrives, and no converter left running when the program ends.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <ostream>
#include <string>

#include "child_processes.h"
#include "converter_signal.h"
#include "window/main_window_fixture.h"

namespace {

struct DestinationCase {
    const char* name;
    const char* actions;    // for the fixture converter, in the Source field
    bool olderDestination;  // out.cdt is there before the run
    bool written;
};

void PrintTo(const DestinationCase& row, std::ostream* out)
{
    *out << row.name;
}

class Destination : public MainWindow, public testing::WithParamInterface<DestinationCase> {};

}  // namespace

TEST_P(Destination, DoneOnlyWhenTheRunWroteIt)
{
    const DestinationCase& c = GetParam();
    if (c.olderDestination)
        ExistingFile("out.cdt");
    Fill(c.actions, "out.cdt");

    // The older one is replaced only once the user has agreed to.
    if (c.olderDestination)
        GoAnswering("out.cdt");
    else
        Click(Item(IDC_GO));
    std::string log = c.written ? Done() : NotWritten();
    std::string report = c.written ? DoneReport("", c.actions, "out.cdt", "", "Converted 3 blocks")
                                   : Report("", c.actions, "out.cdt", "", "Converted 3 blocks");
    EXPECT_TRUE(SameText(log, report));
}

INSTANTIATE_TEST_SUITE_P(
    Runs, Destination,
    testing::Values(
        DestinationCase{"WrittenByTheRun", "--text=Converted 3 blocks", false, true},
        DestinationCase{"OlderOneRewritten", "--text=Converted 3 blocks", true, true},
        DestinationCase{"SuccessPrintedNothingWritten", "--text=Converted 3 blocks --no-tape", false, false},
        DestinationCase{"OlderOneLeftUntouched", "--text=Converted 3 blocks --no-tape", true, false}),
    RowName());

namespace {

// The ways a picker or a stray command could reach the dialog, which do
// nothing while the converter runs either.
void IntrudeBesideStopAndQuit(HWND dialog)
{
    Click(GetDlgItem(dialog, IDC_BROWSE_SOURCE));
    Click(GetDlgItem(dialog, IDC_BROWSE_DEST));
    PressAltKey(GetDlgItem(dialog, IDC_GO), 'G');
    for (WPARAM command : {IDC_BROWSE_SOURCE, IDC_BROWSE_DEST, IDCANCEL})
        PostMessageA(dialog, WM_COMMAND, command, 0);
}

// Every way a second request, a close or a picker could reach the dialog, as
// a program or input queued meanwhile would deliver it.
void Intrude(HWND dialog)
{
    IntrudeBesideStopAndQuit(dialog);
    Click(GetDlgItem(dialog, IDC_GO));
    Click(GetDlgItem(dialog, IDC_QUIT));
    PressAltKey(GetDlgItem(dialog, IDC_GO), 'Q');
    for (WPARAM command : {IDC_GO, IDC_QUIT})
        PostMessageA(dialog, WM_COMMAND, command, 0);
    ClickCloseBox(dialog);
    PostClose(dialog);
}

class OneRequest : public MainWindow {
protected:
    // Posted messages are handled in order: once a character posted after
    // them shows in the Source field, every intrusion has been handled.
    void IntrudeAndWait()
    {
        std::string source = Text(Item(IDC_SOURCE));
        PlaceCaret(Item(IDC_SOURCE), source.size());
        Intrude(dialog);
        TypeChar(Item(IDC_SOURCE), 'x');
        ASSERT_TRUE(WaitForText(Item(IDC_SOURCE), source + "x")) << "the dialog stopped answering";
        EXPECT_EQ(WaitForFileDialog(program, "Open", 0), nullptr) << "a picker opened";
        EXPECT_EQ(WaitForFileDialog(program, "Save As", 0), nullptr) << "a picker opened";
        ASSERT_TRUE(SetText(Item(IDC_SOURCE), source));
    }

    // Nothing more follows, the program is still there with the focus where
    // it was, and Quit still ends it.
    void ExpectStillUsable(const std::string& report, HWND focus, DWORD quietMs)
    {
        std::optional<Notice> further = WaitForNotice(program, quietMs);
        EXPECT_FALSE(further) << "then \"" << further->text << "\"";
        EXPECT_TRUE(SameText(Text(Item(IDC_LOG)), report));
        EXPECT_EQ(Focused(dialog), focus);
        ASSERT_FALSE(WaitForExit(program, 0)) << "the program ended";
        Click(Item(IDC_QUIT));
        EXPECT_EQ(WaitForExit(program), std::optional<DWORD>(0));
    }
};

class OneRequestWithoutConverter : public OneRequest {
protected:
    void SetUp() override { Start(false); }
};

}  // namespace

TEST_F(OneRequestWithoutConverter, NothingElseStartsWhileTheRunnerNoticeIsUp)
{
    Fill("in.wav", "out.cdt");
    // Go as a command, so the focus stays in the Source field; the buttons
    // clicked meanwhile take it.
    ASSERT_TRUE(FocusControl(dialog, Item(IDC_SOURCE)));
    PostCommand(dialog, IDC_GO);
    std::optional<Notice> failure = WaitForNotice(program);
    ASSERT_TRUE(failure) << "no notice";
    ASSERT_EQ(failure->text, "Can't start console app");

    IntrudeAndWait();

    EXPECT_TRUE(DismissNotice(*failure));
    ExpectStillUsable(Report("", "in.wav", "out.cdt", "", "") + CantStartLine(), Item(IDC_SOURCE),
                      1000);
}

TEST_F(OneRequest, NothingElseStartsWhileTheConverterRuns)
{
    ConverterSignal ready("one-request");
    std::string actions = ready.Action() + " --sleep=1500 --text=slow";
    Fill(actions, "out.cdt");

    // A clicked button takes the focus.
    Click(Item(IDC_GO));
    ASSERT_TRUE(ready.WaitSet(kWaitMs)) << "the converter did not start";
    // Handled during the run, which they leave alone. Go, Quit and a close
    // would ask whether to stop it (long_run_test.cpp).
    IntrudeBesideStopAndQuit(dialog);
    std::optional<Notice> done = WaitForNotice(program, kRunWaitMs);
    ASSERT_TRUE(done) << "no notice";
    EXPECT_EQ(SeenOf(*done), DoneNotice());
    IntrudeAndWait();

    EXPECT_TRUE(DismissNotice(*done));
    // A second run would show its notice within the converter's 1.5 s.
    ExpectStillUsable(DoneReport("", actions, "out.cdt", "", "slow"), Item(IDC_GO), 3000);
}

namespace {

// The pointer as the screen shows it now. Another process's cursor handle
// cannot be looked into, so a test can tell only whether it changed.
HCURSOR ShownCursor()
{
    CURSORINFO info = {};
    info.cbSize = sizeof info;
    GetCursorInfo(&info);
    return info.hCursor;
}

bool WaitForCursor(bool wanted, HCURSOR cursor)
{
    return WaitUntil(kWaitMs, [&] { return (ShownCursor() == cursor) == wanted; });
}

}  // namespace

TEST_F(MainWindow, PointerChangesWhileTheConverterRunsAndComesBackAfter)
{
    ConverterSignal ready("pointer");
    std::string actions = ready.Action() + " --sleep=1500";
    Fill(actions, "out.cdt");
    RECT go;
    GetWindowRect(Item(IDC_GO), &go);
    SetCursorPos((go.left + go.right) / 2, (go.top + go.bottom) / 2);
    // The program's normal pointer, once it has seen the mouse arrive.
    Sleep(300);
    HCURSOR normal = ShownCursor();

    Click(Item(IDC_GO));
    ASSERT_TRUE(ready.WaitSet(kWaitMs)) << "the converter did not start";
    EXPECT_TRUE(WaitForCursor(false, normal)) << "the normal pointer while the converter runs";

    EXPECT_TRUE(SameText(Done(), DoneReport("", actions, "out.cdt", "", "")));
    EXPECT_TRUE(WaitForCursor(true, normal)) << "the normal pointer did not come back";
}

TEST_F(MainWindow, ConverterAndItsChildEndWithTheProgram)
{
    ConverterSignal ready("ended");
    Fill("--start=30000 " + ready.Action() + " --sleep=30000", "out.cdt");

    Click(Item(IDC_GO));
    ASSERT_TRUE(ready.WaitSet(kWaitMs)) << "the converter did not start";
    DWORD converterId = ChildProcessId(program.processId, "varkelto.exe");
    DWORD startedId = ChildProcessId(converterId, "varkelto.exe");
    ASSERT_NE(converterId, 0u);
    ASSERT_NE(startedId, 0u);
    HANDLE converter = OpenProcess(SYNCHRONIZE, FALSE, converterId);
    HANDLE started = OpenProcess(SYNCHRONIZE, FALSE, startedId);
    ASSERT_TRUE(converter && started);

    // As a user ends a program that is not responding; its job stays open.
    DWORD start = GetTickCount();
    TerminateProcess(program.process, 1);
    EXPECT_EQ(WaitForSingleObject(converter, 1000), WAIT_OBJECT_0) << "the converter runs on";
    DWORD converterGone = GetTickCount() - start;
    EXPECT_EQ(WaitForSingleObject(started, 1000), WAIT_OBJECT_0) << "its child runs on";
    DWORD startedGone = GetTickCount() - start;
    std::printf("program ended: converter gone after %lu ms, its child after %lu ms\n",
                static_cast<unsigned long>(converterGone), static_cast<unsigned long>(startedGone));
    CloseHandle(converter);
    CloseHandle(started);
}
