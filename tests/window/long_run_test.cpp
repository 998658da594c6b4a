// Long runs through the real window: the dialog stays alive while the
// converter works, the report grows as it writes, Stop and Quit end a run
// cleanly, and input given during a run never answers the closing notice.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "child_processes.h"
#include "conversion/report.h"
#include "converter_signal.h"
#include "runner/console_runner.h"
#include "window/long_run_fixture.h"

namespace {

// Long enough for a closing notice to be read; one that input dismissed
// goes within 50 ms.
constexpr DWORD kNoticeStandsMs = 2000;

// A window of our own laid over `area` of the screen, in a colour the
// dialog never shows, and taken away again.
constexpr COLORREF kCoverColour = RGB(255, 0, 255);

LRESULT CALLBACK CoverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ERASEBKGND) {
        RECT area;
        GetClientRect(window, &area);
        HBRUSH brush = CreateSolidBrush(kCoverColour);
        FillRect(reinterpret_cast<HDC>(wParam), &area, brush);
        DeleteObject(brush);
        return 1;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void PumpOwnMessages(DWORD forMs)
{
    DWORD start = GetTickCount();
    do {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&message);
        Sleep(10);
    } while (GetTickCount() - start < forMs);
}

COLORREF ScreenPixel(POINT point)
{
    HDC screen = GetDC(nullptr);
    COLORREF colour = GetPixel(screen, point.x, point.y);
    ReleaseDC(nullptr, screen);
    return colour;
}

// Covers the middle of `window` for a moment; true once the screen shows
// the window's own pixels there again within `timeoutMs`.
bool RepaintsWhenUncovered(HWND window, DWORD timeoutMs)
{
    WNDCLASSA cover = {};
    cover.lpfnWndProc = CoverProc;
    cover.hInstance = GetModuleHandleA(nullptr);
    cover.lpszClassName = "LongRunCover";
    RegisterClassA(&cover);
    RECT area;
    GetWindowRect(window, &area);
    POINT middle = {(area.left + area.right) / 2, (area.top + area.bottom) / 2};
    HWND over = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, "LongRunCover", "",
                                WS_POPUP | WS_VISIBLE, middle.x - 100, middle.y - 60, 200, 120,
                                nullptr, nullptr, cover.hInstance, nullptr);
    PumpOwnMessages(300);
    bool covered = ScreenPixel(middle) == kCoverColour;
    DestroyWindow(over);
    PumpOwnMessages(50);
    bool repainted = WaitUntil(timeoutMs, [&] { return ScreenPixel(middle) != kCoverColour; });
    EXPECT_TRUE(covered) << "the cover did not show";
    return covered && repainted;
}

// Whether the row of the screen where `pane` shows its character `index`
// holds anything drawn: pixels of more than one colour across the pane.
bool RowDrawn(HWND pane, std::size_t index)
{
    DWORD_PTR place = 0;
    if (!SendMessageTimeoutA(pane, EM_POSFROMCHAR, index, 0, SMTO_NORMAL, kWaitMs, &place))
        return false;
    RECT client;
    GetClientRect(pane, &client);
    POINT origin = {0, static_cast<short>(HIWORD(place))};
    // The upper part of a text row, where every letter has pixels.
    const int width = client.right;
    const int height = 8;
    if (origin.y < 0 || origin.y + height > client.bottom)
        return false;
    ClientToScreen(pane, &origin);

    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP grab = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, grab);
    BitBlt(memory, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY);
    SelectObject(memory, old);
    BITMAPINFO info = {};
    info.bmiHeader = {sizeof info.bmiHeader, width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    std::vector<DWORD> pixels(static_cast<std::size_t>(width) * height);
    int rows = GetDIBits(memory, grab, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
    DeleteObject(grab);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return rows == height &&
           std::any_of(pixels.begin(), pixels.end(), [&](DWORD pixel) { return pixel != pixels[0]; });
}

int FirstVisibleLine(HWND pane)
{
    DWORD_PTR line = 0;
    SendMessageTimeoutA(pane, EM_GETFIRSTVISIBLELINE, 0, 0, SMTO_NORMAL, kWaitMs, &line);
    return static_cast<int>(line);
}

struct InputCase {
    const char* name;
    UINT key;  // pressed on the keyboard, or 0 for a click of the mouse
};

void PrintTo(const InputCase& row, std::ostream* out)
{
    *out << row.name;
}

class InputDuringARun : public LongRun, public testing::WithParamInterface<InputCase> {};

}  // namespace

// Given 200 ms into the run, with the focus in the log pane, where none of
// them does anything; the click lands where the closing notice's button
// will be.
TEST_P(InputDuringARun, NeverReachesTheClosingNotice)
{
    const InputCase& c = GetParam();
    ASSERT_TRUE(FocusControl(dialog, Item(IDC_LOG)));
    StartRun("--text=quick");
    std::optional<Notice> first = WaitForNotice(program, kRunWaitMs);
    ASSERT_TRUE(first) << "no notice";
    RECT button;
    GetWindowRect(GetDlgItem(first->box, IDOK), &button);
    ASSERT_TRUE(DismissNotice(*first));
    // The second run starts at once, with nothing to ask.
    ASSERT_TRUE(DeleteFileA((folder + "\\out.cdt").c_str()));

    ConverterSignal ready("input-during-run");
    std::string actions = ready.Action() + " --sleep=700 --text=slow";
    StartRun(actions);
    ASSERT_TRUE(ready.WaitSet(kWaitMs)) << "the converter did not start";
    Sleep(200);
    if (c.key)
        ASSERT_TRUE(PressKeyOnKeyboard(dialog, c.key));
    else
        ASSERT_TRUE(ClickWithMouseAt({(button.left + button.right) / 2, (button.top + button.bottom) / 2}));

    std::optional<Notice> done = WaitForNotice(program, kRunWaitMs);
    ASSERT_TRUE(done) << "no notice";
    EXPECT_EQ(SeenOf(*done), DoneNotice());
    Sleep(kNoticeStandsMs);
    EXPECT_TRUE(IsWindowVisible(done->box)) << "the notice was answered for the user";
    EXPECT_TRUE(DismissNotice(*done));
    ExpectNothingMore(DoneReport("", actions, "out.cdt", "", "slow"), 500);
}

INSTANTIATE_TEST_SUITE_P(Inputs, InputDuringARun,
                         testing::Values(InputCase{"Enter", VK_RETURN}, InputCase{"Space", VK_SPACE},
                                         InputCase{"Esc", VK_ESCAPE}, InputCase{"Click", 0}),
                         RowName());

// Clicked, Go keeps the focus as Stop. An Enter and a click on it during the
// run ask at most whether to stop, and Enter on the question is its default,
// No: one conversion, its notice left standing.
TEST_F(LongRun, EnterThenAClickOnGoDuringARunMakeOneConversion)
{
    ConverterSignal ready("enter-then-click");
    std::string actions = ready.Action() + " --sleep=1000 --text=once";
    Fill(actions, "out.cdt");
    ASSERT_TRUE(ClickWithMouse(Item(IDC_GO)));
    ASSERT_TRUE(ready.WaitSet(kWaitMs)) << "the converter did not start";

    ASSERT_TRUE(PressKeyOnKeyboard(dialog, VK_RETURN));
    ASSERT_TRUE(ClickWithMouse(Item(IDC_GO)));
    std::optional<Notice> notice = WaitForNotice(program, kRunWaitMs);
    for (int asked = 0; notice && SeenOf(*notice) == Question("Stop the conversion?"); ++asked) {
        ASSERT_LT(asked, 2) << "asked again and again";
        ASSERT_TRUE(PressKeyOnKeyboard(notice->box, VK_RETURN));
        EXPECT_TRUE(WaitUntilGone(notice->box));
        notice = WaitForNotice(program, kRunWaitMs);
    }
    ASSERT_TRUE(notice) << "no notice";
    EXPECT_EQ(SeenOf(*notice), DoneNotice());
    Sleep(kNoticeStandsMs);
    EXPECT_TRUE(IsWindowVisible(notice->box)) << "the notice was answered for the user";
    EXPECT_TRUE(DismissNotice(*notice));
    ExpectNothingMore(DoneReport("", actions, "out.cdt", "", "once"), 1500);
}

TEST_F(LongRun, GoPostedWhileAPickerIsOpenRunsNothing)
{
    Click(Item(IDC_BROWSE_SOURCE));
    HWND picker = WaitForFileDialog(program, "Open");
    ASSERT_NE(picker, nullptr) << "no picker";
    Fill("--text=should not run", "out.cdt");
    PostCommand(dialog, IDC_GO);
    PostCommand(dialog, IDC_QUIT);
    PostClose(dialog);
    Sleep(500);
    EXPECT_FALSE(NoticeShowing(program)) << "something ran";
    EXPECT_FALSE(FileExists(folder + "\\out.cdt"));
    PressCancel(picker);
    ASSERT_TRUE(WaitUntilGone(picker));
    EXPECT_TRUE(SameText(Text(Item(IDC_LOG)), BuildReportHead()));
    EXPECT_FALSE(WaitForExit(program, 0)) << "the program ended";
}

namespace {

struct WholeCase {
    const char* name;
    std::string actions;
    std::string printed;
};

void PrintTo(const WholeCase& row, std::ostream* out)
{
    *out << row.name;
}

class ReportAtTheEnd : public LongRun, public testing::WithParamInterface<WholeCase> {};

// What the fixture prints for --short-lines of `lines` times 3 bytes.
std::string ShortLines(std::size_t lines)
{
    std::string text;
    for (std::size_t i = 0; i < lines; ++i)
        text += "x\r\n";
    return text;
}

}  // namespace

TEST_P(ReportAtTheEnd, IsTheWholeReportAndDone)
{
    const WholeCase& c = GetParam();
    StartRun(c.actions);
    EXPECT_TRUE(SameText(Done(), DoneReport("", c.actions, "out.cdt", "", c.printed)));
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ReportAtTheEnd,
    testing::Values(
        WholeCase{"ErrorOutputAfterTheOutputIsClosed", "--text=one --close-stdout --stderr=two", "onetwo"},
        // The converter's every write succeeds, so it ends well and writes its tape.
        WholeCase{"MegabyteWrittenWithCheckedWrites", "--checked --print=1048576",
                  FixturePattern(kCaptureLimit)},
        WholeCase{"ZeroByteInALaterPiece", "--text=one --sleep=300 --zero --sleep=300 --text=more",
                  "onebefore"},
        // More lines than one step of the pane takes, at once: the pane
        // takes them a step at a time, live and after the end.
        WholeCase{"ShortLinesOfAFullCapture", "--write-size=4096 --short-lines=409599",
                  ShortLines(136533)},
        // In a double-byte code page the two bytes are one character, even
        // when they arrive apart; elsewhere they are two.
        WholeCase{"DoubleByteCharacterSplitBetweenPieces", "--hex=82 --sleep=300 --hex=A0 --text=end",
                  "\x82\xA0" "end"}),
    RowName());

namespace {

struct ProgressCase {
    const char* name;
    std::string before;  // what the converter prints first, whole lines
    std::string writes;  // how it writes the progress line
    std::size_t states;
    std::size_t width;
};

void PrintTo(const ProgressCase& row, std::ostream* out)
{
    *out << row.name;
}

class ProgressInThePane : public LongRun, public testing::WithParamInterface<ProgressCase> {};

}  // namespace

// A converter that reports its progress by rewriting one line with lone
// carriage returns: the pane shows the line's last state while the
// converter runs on, and the report ends with the line partly overwritten
// by a shorter one, the rest of it staying, as a console shows it.
TEST_P(ProgressInThePane, ShowsTheLineAsAConsoleDoes)
{
    const ProgressCase& c = GetParam();
    ConverterSignal shown("progress");
    std::string actions = (c.before.empty() ? "" : "--text=" + c.before + " ") + c.writes +
                          " --progress=" + std::to_string(c.states) + "," +
                          std::to_string(c.width) + " " + shown.Action() +
                          " --sleep=2500 --text=\rend\r\n --text=last";
    StartRun(actions);
    ASSERT_TRUE(shown.WaitSet(kRunWaitMs)) << "the converter did not get so far";
    std::string last = ProgressState(c.states - 1, c.width);
    EXPECT_TRUE(WaitForText(Item(IDC_LOG), Report("", actions, "out.cdt", "", c.before + last), 2000))
        << Text(Item(IDC_LOG)).substr(0, 2000);
    std::size_t lineStart = Report("", actions, "out.cdt", "", c.before).size();
    // Painted once the dialog gets to it.
    EXPECT_TRUE(WaitUntil(2000, [&] { return RowDrawn(Item(IDC_LOG), lineStart); }))
        << "the line shows blank";

    std::string printed = c.before + "end" + last.substr(3) + "\r\nlast";
    EXPECT_TRUE(SameText(Done(), DoneReport("", actions, "out.cdt", "", printed)));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ProgressInThePane,
    testing::Values(
        ProgressCase{"Short", "", "--write-size=5 --pace=800", 40, 16},
        ProgressCase{"SevenHundredCharacters", "", "--write-size=333 --pace=800", 12, 700},
        ProgressCase{"FiveThousandCharacters", "", "--write-size=2000 --pace=800", 8, 5000},
        ProgressCase{"AfterLines", "first\r\nsecond\r\n", "--write-size=7 --pace=800", 20, 30},
        ProgressCase{"OneByteAWrite", "", "--write-size=1 --pace=800", 12, 10}),
    RowName());

// Code page 932: a lead byte that the converter never finished, then Stop.
// The stop line starts a line of its own, which it would not if the pane
// took its carriage return as the lead byte's second byte.
TEST_F(LongRun, DoubleByteLeadByteLeftThenStopPutsTheStopLineOnItsOwn)
{
    bool doubleByte = GetACP() == 932;
    ConverterSignal ready("lead-byte-stop");
    std::string actions = "--text=half --hex=82 " + ready.Action() + " --sleep=20000";
    StartRun(actions);
    ASSERT_TRUE(ready.WaitSet(kWaitMs)) << "the converter did not start";
    // A lead byte waits for its second byte.
    std::string soFar = Report("", actions, "out.cdt", "", doubleByte ? "half" : "half\x82");
    ASSERT_TRUE(WaitForText(Item(IDC_LOG), soFar)) << "the output so far did not show";

    Click(Item(IDC_GO));
    std::optional<Notice> question = Asked("Stop the conversion?");
    ASSERT_TRUE(question);
    ASSERT_TRUE(AnswerNotice(*question, IDYES));
    std::string printed = doubleByte ? "half?" : "half\x82";
    EXPECT_TRUE(SameText(ClosesWith(Information("Conversion stopped")),
                         Report("", actions, "out.cdt", "", printed) + "\r\n Conversion stopped"));
    std::wstring shown = UnicodeText(Item(IDC_LOG));
    std::wstring ending = (doubleByte ? L"half?" : L"half\x201A") + std::wstring(L"\r\n Conversion stopped");
    EXPECT_EQ(shown.substr(shown.size() - std::min(shown.size(), ending.size())), ending);
}

// Code page 1252's upper half: the pane shows each byte as the character it
// is there, while the converter runs and in the report at its end.
TEST_F(LongRun, WesternUpperHalfOutputShowsAsItsCharacters)
{
    if (GetACP() != 1252)
        GTEST_SKIP() << "needs code page 1252, this is " << GetACP();
    ConverterSignal firstWritten("western-first");
    std::string actions =
        "--hex=808A9FA0 " + firstWritten.Action() + " --sleep=1000 --hex=C4E9FF0D0A --text=end";
    std::wstring before = Widened(Report("", actions, "out.cdt", "", ""));
    // The euro sign, S caron, Y diaeresis and a no-break space; A diaeresis,
    // e acute, y diaeresis.
    const std::wstring first = L"\x20AC\x0160\x0178\x00A0";
    const std::wstring second = L"\x00C4\x00E9\x00FF\r\nend";
    StartRun(actions);
    ASSERT_TRUE(firstWritten.WaitSet(kWaitMs)) << "the converter did not start";
    std::wstring shown;
    EXPECT_TRUE(WaitUntil(kWaitMs, [&] { return (shown = UnicodeText(Item(IDC_LOG))) == before + first; }))
        << "the output so far: " << testing::PrintToString(shown.substr(std::min(shown.size(), before.size())));

    Done();
    EXPECT_EQ(UnicodeText(Item(IDC_LOG)), before + first + second + Widened(kFixtureImageLine));
}

// The pane takes the converter's output past its text limit; after the run
// the user may still type into it.
TEST_F(LongRun, PaneTakesTypingAfterALongReport)
{
    StartRun("--print=100000");
    std::string report = Done();
    ASSERT_TRUE(SameText(report, DoneReport("", "--print=100000", "out.cdt", "", FixturePattern(100000))));
    HWND pane = Item(IDC_LOG);
    ASSERT_TRUE(FocusControl(dialog, pane));
    PlaceCaret(pane, report.size());
    TypeChar(pane, 'x');
    EXPECT_TRUE(WaitForText(pane, report + "x")) << "nothing typed was taken";
}

TEST_F(LongRun, FirstLineShowsBeforeTheConverterEnds)
{
    ConverterSignal firstWritten("first-line");
    std::string actions = "--text=first line\r\n " + firstWritten.Action() +
                          " --sleep=1000 --text=second line\r\n";
    StartRun(actions);
    ASSERT_TRUE(firstWritten.WaitSet(kWaitMs)) << "the converter did not start";
    std::string soFar = Report("", actions, "out.cdt", "", "first line\r\n");
    EXPECT_TRUE(WaitForText(Item(IDC_LOG), soFar, 800)) << Text(Item(IDC_LOG));
    EXPECT_FALSE(NoticeShowing(program));

    EXPECT_TRUE(SameText(Done(), DoneReport("", actions, "out.cdt", "", "first line\r\nsecond line\r\n")));
}

// Lines up to a zero byte that lies beyond the pane's first step show while
// the converter still runs, step after step.
TEST_F(LongRun, LinesBeforeAZeroByteBeyondAStepShowLive)
{
    ConverterSignal zeroWritten("zero-written");
    std::string actions = "--short-lines=30000 --zero " + zeroWritten.Action() +
                          " --sleep=3000 --text=more";
    StartRun(actions);
    ASSERT_TRUE(zeroWritten.WaitSet(kWaitMs)) << "the converter did not start";
    std::string printed = ShortLines(10000) + "before";
    EXPECT_TRUE(WaitForText(Item(IDC_LOG), Report("", actions, "out.cdt", "", printed), 2500));
    EXPECT_FALSE(NoticeShowing(program));

    EXPECT_TRUE(SameText(Done(), DoneReport("", actions, "out.cdt", "", printed)));
}

// The pane keeps its end in view as lines arrive, until the user scrolls up.
TEST_F(LongRun, PaneFollowsTheEndUnlessScrolledUp)
{
    std::string actions = "--write-size=80 --pace=3000 --print=40000";
    StartRun(actions);
    HWND pane = Item(IDC_LOG);
    ASSERT_TRUE(WaitUntil(kWaitMs, [&] { return FirstVisibleLine(pane) > 20; })) << "stayed at the top";
    int earlier = FirstVisibleLine(pane);
    EXPECT_TRUE(WaitUntil(kWaitMs, [&] { return FirstVisibleLine(pane) > earlier + 5; })) << "stopped following";

    SendMessageTimeoutA(pane, WM_VSCROLL, SB_TOP, 0, SMTO_NORMAL, kWaitMs, nullptr);
    Sleep(600);
    EXPECT_EQ(FirstVisibleLine(pane), 0) << "pulled back to the end";
    EXPECT_TRUE(SameText(Done(), DoneReport("", actions, "out.cdt", "", FixturePattern(40000))));
}

// Windows calls a window that has not looked at its messages for 5 s hung.
TEST_F(LongRun, DialogStaysAliveThroughATwentySecondRun)
{
    ASSERT_TRUE(FocusControl(dialog, Item(IDC_DEST)));
    RECT pane;
    GetWindowRect(Item(IDC_LOG), &pane);
    SetCursorPos((pane.left + pane.right) / 2, (pane.top + pane.bottom) / 2);
    ConverterSignal ready("twenty-seconds");
    std::string actions = ready.Action() + " --sleep=20000";
    StartRun(actions);
    ASSERT_TRUE(ready.WaitSet(kWaitMs)) << "the converter did not start";
    HANDLE converter = OpenConverter();
    ASSERT_NE(converter, nullptr);
    DWORD start = GetTickCount();

    // Every control but Stop, Quit, the list and the read-only pane is disabled.
    for (HWND child : Children(dialog)) {
        int id = GetDlgCtrlID(child);
        bool usable = id == IDC_GO || id == IDC_QUIT || id == IDC_LOG || id == IDC_RECORDINGS;
        EXPECT_EQ(IsWindowEnabled(child) != FALSE, usable) << "control " << id;
    }
    EXPECT_NE(GetWindowLongA(Item(IDC_LOG), GWL_STYLE) & ES_READONLY, 0) << "the pane takes typing";
    EXPECT_EQ(Text(Item(IDC_GO)), "&Stop");

    // The CPU time is taken while nothing else asks the dialog for anything:
    // under Wine each IsHungAppWindow costs the dialog about 5 ms, so it is
    // asked once a second then. Uncovered after that, long after it would
    // have been called hung, the dialog must repaint.
    bool everHung = false;
    auto watch = [&](DWORD untilMs, DWORD everyMs) {
        while (GetTickCount() - start < untilMs &&
               WaitForSingleObject(converter, everyMs) == WAIT_TIMEOUT)
            everHung |= IsHungAppWindow(dialog) != FALSE;
    };
    watch(1000, 200);
    DWORD quietStart = GetTickCount();
    double cpuAtStart = CpuTimeMs(program.processId);
    watch(14000, 1000);
    double quietMs = GetTickCount() - quietStart;
    double cpuMs = CpuTimeMs(program.processId) - cpuAtStart;
    EXPECT_TRUE(RepaintsWhenUncovered(dialog, 1000)) << "the dialog did not repaint when uncovered";
    watch(30000, 200);
    CloseHandle(converter);
    std::printf("front-end CPU over %.0f ms of a silent run: %.0f ms\n", quietMs, cpuMs);
    EXPECT_FALSE(everHung) << "reported hung";
    EXPECT_GT(quietMs, 10000) << "the converter ended early";
    EXPECT_LT(cpuMs, quietMs / 100);

    EXPECT_TRUE(SameText(Done(), DoneReport("", actions, "out.cdt", "", "")));
    for (HWND child : Children(dialog))
        EXPECT_TRUE(IsWindowEnabled(child)) << "control " << GetDlgCtrlID(child);
    EXPECT_EQ(GetWindowLongA(Item(IDC_LOG), GWL_STYLE) & ES_READONLY, 0) << "the pane stays read-only";
    EXPECT_EQ(Text(Item(IDC_GO)), "&Go");
    EXPECT_EQ(Focused(dialog), Item(IDC_DEST));
}

namespace {

// What another program does at the destination's name during the run.
enum class Meanwhile {
    Nothing,
    Replace,  // puts a file of its own in place of the converter's
    Write,    // writes a file there, where the converter writes none
    MadeAnew, // deletes the converter's and makes a file of its own there
};

// The user deletes the converter's file at `destination`, once the program
// has seen it as the run's own, and saves a file there: Wine gives it the
// deleted one's index, and its creation time follows its writes. Its text,
// or "" if it failed.
std::string MadeAnewAt(const std::string& destination)
{
    Sleep(1000);
    if (!DeleteFileA(destination.c_str()))
        return "";
    std::FILE* mine = std::fopen(destination.c_str(), "wb");
    if (!mine)
        return "";
    std::fputs("mine", mine);
    std::fclose(mine);
    return FileText(destination);
}

// Another program's file, made beside `destination` and moved in its place
// as a program that saves safely does; its text, or "" if it failed.
std::string PutInPlaceOf(const std::string& destination)
{
    std::string others = destination + ".new";
    if (!CreateSmallFile(others) ||
        !MoveFileExA(others.c_str(), destination.c_str(), MOVEFILE_REPLACE_EXISTING))
        return "";
    return FileText(destination);
}

struct StopCase {
    const char* name;
    bool olderDestination;  // out.cdt is there before the run
    const char* writes;     // what the converter does before it is stopped
    Meanwhile meanwhile;
    const char* notice;
    bool failure;           // a destination left incomplete, else what was asked for
    bool destinationLeft;
};

void PrintTo(const StopCase& row, std::ostream* out)
{
    *out << row.name;
}

class StopYes : public LongRun, public testing::WithParamInterface<StopCase> {};

}  // namespace

TEST_P(StopYes, EndsTheConverterAndItsChildAndCleansUp)
{
    const StopCase& c = GetParam();
    std::string destination = folder + "\\out.cdt";
    std::string older;
    if (c.olderDestination) {
        ExistingFile("out.cdt");
        older = FileText(destination);
    }
    ConverterSignal ready("stop-yes");
    std::string actions =
        std::string(c.writes) + " --start=30000 " + ready.Action() + " --sleep=20000 --text=never";
    StartRun(actions, destination);
    if (c.olderDestination)
        AnswerReplaceQuestion(destination);
    ASSERT_TRUE(ready.WaitSet(kWaitMs)) << "the converter did not start";
    DWORD converterId = ChildProcessId(program.processId, "varkelto.exe");
    DWORD startedId = ChildProcessId(converterId, "varkelto.exe");
    HANDLE converter = OpenProcess(SYNCHRONIZE, FALSE, converterId);
    HANDLE started = OpenProcess(SYNCHRONIZE, FALSE, startedId);
    ASSERT_TRUE(converter && started);
    std::string captured = "halfstarted " + std::to_string(startedId) + "\r\n";
    std::string report = Report("", actions, destination, "", captured);
    ASSERT_TRUE(WaitForText(Item(IDC_LOG), report)) << "the output so far did not show";
    std::string othersText;
    if (c.meanwhile == Meanwhile::Replace) {
        // Long after the program has first looked at the converter's file.
        Sleep(1000);
        othersText = PutInPlaceOf(destination);
        ASSERT_NE(othersText, "");
    } else if (c.meanwhile == Meanwhile::Write) {
        ExistingFile("out.cdt");
    } else if (c.meanwhile == Meanwhile::MadeAnew) {
        othersText = MadeAnewAt(destination);
        ASSERT_NE(othersText, "");
    }

    Click(Item(IDC_GO));
    std::optional<Notice> question = Asked("Stop the conversion?");
    ASSERT_TRUE(question);
    ASSERT_TRUE(AnswerNotice(*question, IDYES));
    EXPECT_EQ(WaitForSingleObject(converter, 1000), WAIT_OBJECT_0) << "the converter runs on";
    EXPECT_EQ(WaitForSingleObject(started, 1000), WAIT_OBJECT_0) << "its child runs on";
    CloseHandle(converter);
    CloseHandle(started);

    // The report says so too, on a line of its own after the output.
    Seen closing = c.failure ? Failure(c.notice) : Information(c.notice);
    EXPECT_TRUE(SameText(ClosesWith(closing), report + "\r\n " + c.notice));
    EXPECT_EQ(FileExists(destination), c.destinationLeft);
    if (c.olderDestination && std::string(c.writes).find("--tape-now") == std::string::npos) {
        EXPECT_EQ(FileText(destination), older) << "an untouched destination changed";
    }
    if (c.meanwhile == Meanwhile::Replace || c.meanwhile == Meanwhile::MadeAnew) {
        EXPECT_EQ(FileText(destination), othersText) << "the other program's file changed";
    }
    EXPECT_EQ(Text(Item(IDC_GO)), "&Go");
}

INSTANTIATE_TEST_SUITE_P(
    Destinations, StopYes,
    testing::Values(
        StopCase{"MadeByTheRunIsDeleted", false, "--text=half --tape-now", Meanwhile::Nothing,
                 "Conversion stopped", false, false},
        StopCase{"OlderOneRewrittenIsKept", true, "--text=half --tape-now", Meanwhile::Nothing,
                 "Conversion stopped; destination file incomplete", true, true},
        StopCase{"OlderOneUntouchedIsKept", true, "--text=half", Meanwhile::Nothing,
                 "Conversion stopped", false, true},
        StopCase{"PutInPlaceOfTheRunsIsKept", false, "--text=half --tape-now", Meanwhile::Replace,
                 "Conversion stopped; destination file incomplete", true, true},
        StopCase{"MadeAnewAtTheNameIsKept", false, "--text=half --tape-now", Meanwhile::MadeAnew,
                 "Conversion stopped; destination file incomplete", true, true},
        // The first file at the name is taken for the run's: no ordinary
        // program can tell who wrote it.
        StopCase{"WrittenByAnotherIsTakenForTheRuns", false, "--text=half", Meanwhile::Write,
                 "Conversion stopped", false, false}),
    RowName());

namespace {

class StopThroughALink : public LongRun {
protected:
    void TearDown() override
    {
        EXPECT_TRUE(RemoveSymbolicLink(folder, "link.cdt"));
        LongRun::TearDown();
    }

    // Writes a file as the converter does, through a link that leads nowhere too.
    bool WriteThrough(const std::string& name)
    {
        HANDLE file = CreateFileA((folder + "\\" + name).c_str(), GENERIC_WRITE, 0, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return false;
        CloseHandle(file);
        return true;
    }
};

}  // namespace

// The destination is a link that led nowhere before the run: the tape image
// the run made through it is deleted, and the link stays, as the user made
// it. Wine lists no link that leads nowhere; one still there writes through.
TEST_F(StopThroughALink, DeletesWhatTheRunMadeAndKeepsTheLink)
{
    std::string tape = ExistingFile("tape.cdt");
    ASSERT_TRUE(MakeSymbolicLink(folder, "tape.cdt", "link.cdt"));
    ASSERT_TRUE(DeleteFileA(tape.c_str()));
    ConverterSignal ready("stop-link");
    std::string actions = "--text=half --tape-now " + ready.Action() + " --sleep=20000";
    StartRun(actions, "link.cdt");
    ASSERT_TRUE(ready.WaitSet(kWaitMs)) << "the converter did not start";
    ASSERT_TRUE(FileExists(tape)) << "not written through the link";

    Click(Item(IDC_GO));
    std::optional<Notice> question = Asked("Stop the conversion?");
    ASSERT_TRUE(question);
    ASSERT_TRUE(AnswerNotice(*question, IDYES));
    EXPECT_TRUE(SameText(ClosesWith(Information("Conversion stopped")),
                         Report("", actions, "link.cdt", "", "half") + "\r\n Conversion stopped"));
    EXPECT_FALSE(FileExists(tape)) << "the partial tape image is left";
    EXPECT_TRUE(WriteThrough("link.cdt"));
    EXPECT_TRUE(FileExists(tape)) << "the link is gone";
}

// The converter makes its tape image 1.5 s on, with the question up by
// then, and another program puts a file in its place before Yes: the looks
// at the destination went on under the question.
TEST_F(LongRun, FileReplacedWhileTheQuestionIsUpIsKept)
{
    std::string destination = folder + "\\out.cdt";
    ConverterSignal ready("replaced-under-question");
    std::string actions =
        "--text=half " + ready.Action() + " --sleep=1500 --tape-now --sleep=20000";
    StartRun(actions, destination);
    ASSERT_TRUE(ready.WaitSet(kWaitMs)) << "the converter did not start";
    Click(Item(IDC_GO));
    std::optional<Notice> question = Asked("Stop the conversion?");
    ASSERT_TRUE(question);
    ASSERT_TRUE(WaitUntil(kWaitMs, [&] { return FileExists(destination); })) << "never made";
    Sleep(1000);
    std::string othersText = PutInPlaceOf(destination);
    ASSERT_NE(othersText, "");
    ASSERT_TRUE(AnswerNotice(*question, IDYES));

    const char* incomplete = "Conversion stopped; destination file incomplete";
    EXPECT_TRUE(SameText(ClosesWith(Failure(incomplete)),
                         Report("", actions, destination, "", "half") + "\r\n " + incomplete));
    EXPECT_EQ(FileText(destination), othersText);
}

TEST_F(LongRun, StopNoLetsTheRunFinish)
{
    ConverterSignal ready("stop-no");
    std::string actions = ready.Action() + " --sleep=800 --text=finished";
    StartRun(actions);
    ASSERT_TRUE(ready.WaitSet(kWaitMs)) << "the converter did not start";
    Click(Item(IDC_GO));
    std::optional<Notice> question = Asked("Stop the conversion?");
    ASSERT_TRUE(question);
    ASSERT_TRUE(AnswerNotice(*question, IDNO));
    EXPECT_TRUE(SameText(Done(), DoneReport("", actions, "out.cdt", "", "finished")));
}

// The converter ended by itself while the question was up: Yes changes nothing.
TEST_F(LongRun, StopYesAfterTheConverterEndedIsAnOrdinaryEnd)
{
    ConverterSignal ready("stop-late");
    std::string actions = ready.Action() + " --sleep=300 --text=finished";
    StartRun(actions);
    ASSERT_TRUE(ready.WaitSet(kWaitMs)) << "the converter did not start";
    HANDLE converter = OpenConverter();
    ASSERT_NE(converter, nullptr);
    Click(Item(IDC_GO));
    std::optional<Notice> question = Asked("Stop the conversion?");
    ASSERT_TRUE(question);
    EXPECT_EQ(WaitForSingleObject(converter, kWaitMs), WAIT_OBJECT_0);
    CloseHandle(converter);
    ASSERT_TRUE(AnswerNotice(*question, IDYES));
    EXPECT_TRUE(SameText(Done(), DoneReport("", actions, "out.cdt", "", "finished")));
}

// The second click of a double click on Go asks to stop; the default answer,
// a stray Enter, goes on.
TEST_F(LongRun, DoubleClickOnGoRunsOnceAndNeverStops)
{
    ConverterSignal ready("double-click");
    std::string actions = ready.Action() + " --sleep=1000 --text=once";
    Fill(actions, "out.cdt");
    ASSERT_TRUE(ClickWithMouse(Item(IDC_GO), 2));
    ASSERT_TRUE(ready.WaitSet(kWaitMs)) << "the converter did not start";
    std::optional<Notice> notice = WaitForNotice(program, kRunWaitMs);
    ASSERT_TRUE(notice) << "no notice";
    if (SeenOf(*notice) == Question("Stop the conversion?")) {
        ASSERT_TRUE(PressKeyOnKeyboard(notice->box, VK_RETURN));
        EXPECT_TRUE(WaitUntilGone(notice->box));
        notice = WaitForNotice(program, kRunWaitMs);
        ASSERT_TRUE(notice) << "no notice";
    }
    EXPECT_EQ(SeenOf(*notice), DoneNotice());
    EXPECT_TRUE(DismissNotice(*notice));
    ExpectNothingMore(DoneReport("", actions, "out.cdt", "", "once"), 1500);
}

namespace {

struct HeldKeysCase {
    const char* name;
    std::vector<UINT> keys;
};

void PrintTo(const HeldKeysCase& row, std::ostream* out)
{
    *out << row.name;
}

class KeysHeldOverTheEnd : public LongRun, public testing::WithParamInterface<HeldKeysCase> {};

// Wine forgets a key held by input that a program sent, which the X server
// never saw pressed, whenever one of its windows takes the X focus or the
// pointer. The dialog takes both as the window manager maps it, once its
// thread comes to those events: on a busy machine only after Go, so that
// keys held from before were up again when the notice showed. F24, which
// nothing reads, is held until it stays held half a second.
bool HeldKeysStay()
{
    const std::vector<UINT> probe = {VK_F24};
    auto forgotten = [] { return GetAsyncKeyState(VK_F24) >= 0; };
    bool stayed = WaitUntil(kWaitMs, [&] {
        return HoldKeysOnKeyboard(probe) && !WaitUntil(500, forgotten);
    });
    return ReleaseKeysOnKeyboard(probe) && stayed;
}

}  // namespace

// Pressed while the run goes on, on a window of the test's own, so that
// they do nothing there, and held until the closing notice shows, at the
// front, where they repeat as held keys do: they do not answer it, and
// pressed afresh they do.
TEST_P(KeysHeldOverTheEnd, DoNotAnswerTheClosingNoticeUntilPressedAgain)
{
    const HeldKeysCase& c = GetParam();
    ASSERT_TRUE(HeldKeysStay()) << "Wine kept forgetting held keys";
    ConverterSignal ready("held-keys");
    std::string actions = ready.Action() + " --sleep=1000 --text=slow";
    StartRun(actions);
    ASSERT_TRUE(ready.WaitSet(kWaitMs)) << "the converter did not start";
    HWND elsewhere = CreateWindowExA(0, "STATIC", "elsewhere", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50,
                                     nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(BringToFront(elsewhere));
    ASSERT_TRUE(HoldKeysOnKeyboard(c.keys));

    std::optional<Notice> done = WaitForNotice(program, kRunWaitMs);
    bool held = done && BringToFront(done->box) && HoldKeysOnKeyboard(c.keys) &&
                HoldKeysOnKeyboard(c.keys);
    Sleep(kNoticeStandsMs);
    bool stood = done && IsWindowVisible(done->box);
    EXPECT_TRUE(ReleaseKeysOnKeyboard(c.keys));
    DestroyWindow(elsewhere);
    ASSERT_TRUE(done) << "no notice";
    EXPECT_EQ(SeenOf(*done), DoneNotice());
    EXPECT_TRUE(held) << "the keys could not be held at the notice";
    ASSERT_TRUE(stood) << "the notice was answered by keys held from before";

    ASSERT_TRUE(BringToFront(done->box) && HoldKeysOnKeyboard(c.keys) &&
                ReleaseKeysOnKeyboard(c.keys));
    EXPECT_TRUE(WaitUntilGone(done->box)) << "a fresh press did not answer it";
    EXPECT_FALSE(WaitForExit(program, 0)) << "the program ended";
    ExpectNothingMore(DoneReport("", actions, "out.cdt", "", "slow"), 500);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeysHeldOverTheEnd,
                         testing::Values(HeldKeysCase{"Enter", {VK_RETURN}},
                                         HeldKeysCase{"AltF4", {VK_MENU, VK_F4}}),
                         RowName());

namespace {

struct QuitCase {
    const char* name;
    std::function<void(HWND)> quit;
    bool yes;
    bool madeAnew = false;  // the user made a file of their own at the name (MadeAnewAt)
};

void PrintTo(const QuitCase& row, std::ostream* out)
{
    *out << row.name;
}

class QuitDuringARun : public LongRun, public testing::WithParamInterface<QuitCase> {};

}  // namespace

TEST_P(QuitDuringARun, AsksFirstAndYesEndsEverything)
{
    const QuitCase& c = GetParam();
    std::string destination = folder + "\\out.cdt";
    ConverterSignal ready("quit-during-run");
    std::string actions = "--text=half --tape-now " + ready.Action() +
                          (c.yes ? " --sleep=20000" : " --sleep=800 --text=finished");
    StartRun(actions, destination);
    ASSERT_TRUE(ready.WaitSet(kWaitMs)) << "the converter did not start";
    HANDLE converter = OpenConverter();
    ASSERT_NE(converter, nullptr);
    std::string mine = c.madeAnew ? MadeAnewAt(destination) : "";

    c.quit(dialog);
    std::optional<Notice> question = Asked("Stop the conversion and quit?");
    ASSERT_TRUE(question);
    if (c.yes) {
        PostMessageA(question->box, WM_COMMAND, IDYES, 0);
        EXPECT_EQ(WaitForExit(program, 1000), std::optional<DWORD>(0));
        EXPECT_EQ(WaitForSingleObject(converter, 0), WAIT_OBJECT_0) << "the converter runs on";
        if (c.madeAnew) {
            EXPECT_EQ(FileText(destination), mine) << "the user's file changed";
        } else {
            EXPECT_FALSE(FileExists(destination)) << "the partial tape image is left";
        }
    } else {
        ASSERT_TRUE(AnswerNotice(*question, IDNO));
        EXPECT_TRUE(SameText(Done(), DoneReport("", actions, destination, "", "halffinished")));
        EXPECT_TRUE(FileExists(destination));
    }
    CloseHandle(converter);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, QuitDuringARun,
    testing::Values(
        QuitCase{"QuitButtonNo", [](HWND d) { Click(GetDlgItem(d, IDC_QUIT)); }, false},
        QuitCase{"QuitButtonYes", [](HWND d) { Click(GetDlgItem(d, IDC_QUIT)); }, true},
        QuitCase{"CloseBoxNo", [](HWND d) { ClickCloseBox(d); }, false},
        QuitCase{"CloseBoxYes", [](HWND d) { ClickCloseBox(d); }, true},
        QuitCase{"AltF4Yes", [](HWND d) { PressAltKey(GetDlgItem(d, IDC_GO), VK_F4); }, true},
        QuitCase{"QuitButtonYesKeepsAFileMadeAnew", [](HWND d) { Click(GetDlgItem(d, IDC_QUIT)); },
                 true, true}),
    RowName());

namespace {

struct SessionEndCase {
    const char* name;
    bool olderDestination;  // out.cdt is there before the run
    const char* tape;       // how the converter writes it
    bool destinationLeft;
    bool madeAnew = false;  // the user made a file of their own at the name (MadeAnewAt)
};

void PrintTo(const SessionEndCase& row, std::ostream* out)
{
    *out << row.name;
}

class SessionEndDuringARun : public LongRun, public testing::WithParamInterface<SessionEndCase> {};

}  // namespace

// As the system asks at logoff or shutdown: whether the session may end,
// then that it ends; the system ends the program once the second is
// answered, so the clean-up is done by then.
TEST_P(SessionEndDuringARun, EndsTheConverterAndCleansUpBeforeAnswering)
{
    const SessionEndCase& c = GetParam();
    std::string destination = folder + "\\out.cdt";
    if (c.olderDestination)
        ExistingFile("out.cdt");
    ConverterSignal ready("session-end");
    std::string actions =
        "--text=half " + std::string(c.tape) + " " + ready.Action() + " --sleep=20000";
    StartRun(actions, destination);
    if (c.olderDestination)
        AnswerReplaceQuestion(destination);
    ASSERT_TRUE(ready.WaitSet(kWaitMs)) << "the converter did not start";
    HANDLE converter = OpenConverter();
    ASSERT_NE(converter, nullptr);
    std::string mine = c.madeAnew ? MadeAnewAt(destination) : "";

    DWORD_PTR mayEnd = FALSE;
    ASSERT_TRUE(SendMessageTimeoutA(dialog, WM_QUERYENDSESSION, 0, 0, SMTO_NORMAL, 1000, &mayEnd))
        << "held up";
    EXPECT_EQ(mayEnd, static_cast<DWORD_PTR>(TRUE));
    EXPECT_FALSE(NoticeShowing(program)) << "asked";
    EXPECT_EQ(WaitForSingleObject(converter, 0), WAIT_TIMEOUT) << "ended before the session did";

    DWORD_PTR answer = 0;
    ASSERT_TRUE(SendMessageTimeoutA(dialog, WM_ENDSESSION, TRUE, 0, SMTO_NORMAL, kWaitMs, &answer))
        << "no answer";
    EXPECT_EQ(WaitForSingleObject(converter, 0), WAIT_OBJECT_0) << "the converter runs on";
    EXPECT_EQ(FileExists(destination), c.destinationLeft);
    if (c.madeAnew) {
        EXPECT_EQ(FileText(destination), mine) << "the user's file changed";
    }
    CloseHandle(converter);

    // Should the system not end it, the program ends as after Quit, Yes.
    EXPECT_EQ(WaitForExit(program, kWaitMs), std::optional<DWORD>(0));
}

INSTANTIATE_TEST_SUITE_P(
    Destinations, SessionEndDuringARun,
    testing::Values(SessionEndCase{"MadeByTheRunIsDeleted", false, "--tape-now", false},
                    // Deletable only once the converter has gone.
                    SessionEndCase{"HeldOpenByTheRunIsDeleted", false, "--tape-open", false},
                    SessionEndCase{"OlderOneRewrittenIsKept", true, "--tape-now", true},
                    SessionEndCase{"MadeAnewAtTheNameIsKept", false, "--tape-now", true, true}),
    RowName());

namespace {

// What is going on when the session ends.
enum class SessionState {
    Idle,
    ChildHoldsTheOutput,  // the converter has ended; a child of it still holds the
                          // output, so the run goes on
    StopQuestionUp,
    ClosingNoticeUp,
};

struct SessionStateCase {
    const char* name;
    SessionState state;
};

void PrintTo(const SessionStateCase& row, std::ostream* out)
{
    *out << row.name;
}

class SessionEndWhatever : public LongRun, public testing::WithParamInterface<SessionStateCase> {
protected:
    // Brings the state about; the processes of the run that must be gone
    // with the program.
    std::vector<HANDLE> Prepare(SessionState state)
    {
        std::vector<HANDLE> running;
        ConverterSignal ready("session-end-whatever");
        switch (state) {
        case SessionState::Idle:
            break;
        case SessionState::ChildHoldsTheOutput: {
            StartRun("--tape-now --spawn=20000 " + ready.Action() + " --sleep=300");
            EXPECT_TRUE(ready.WaitSet(kWaitMs)) << "the converter did not start";
            DWORD converterId = ChildProcessId(program.processId, "varkelto.exe");
            HANDLE converter = OpenProcess(SYNCHRONIZE, FALSE, converterId);
            HANDLE child = OpenProcess(SYNCHRONIZE, FALSE, ChildProcessId(converterId, "varkelto.exe"));
            EXPECT_TRUE(converter && child) << "no converter, or no child of it";
            EXPECT_EQ(WaitForSingleObject(converter, kWaitMs), WAIT_OBJECT_0)
                << "the converter did not end";
            CloseHandle(converter);
            running.push_back(child);
            break;
        }
        case SessionState::StopQuestionUp:
            StartRun(ready.Action() + " --sleep=20000");
            EXPECT_TRUE(ready.WaitSet(kWaitMs)) << "the converter did not start";
            running.push_back(OpenConverter());
            Click(Item(IDC_GO));
            EXPECT_TRUE(Asked("Stop the conversion?"));
            break;
        case SessionState::ClosingNoticeUp:
            StartRun("--text=quick");
            EXPECT_TRUE(WaitForNotice(program, kRunWaitMs)) << "no notice";
            break;
        }
        return running;
    }
};

}  // namespace

// Whatever is up, the program ends once the session's end has been
// answered, with nothing said, and takes the run's processes with it.
TEST_P(SessionEndWhatever, EndsTheProgramWithoutANotice)
{
    std::vector<HANDLE> running = Prepare(GetParam().state);

    DWORD_PTR mayEnd = FALSE;
    ASSERT_TRUE(SendMessageTimeoutA(dialog, WM_QUERYENDSESSION, 0, 0, SMTO_NORMAL, 1000, &mayEnd))
        << "held up";
    EXPECT_EQ(mayEnd, static_cast<DWORD_PTR>(TRUE));
    DWORD_PTR answer = 0;
    ASSERT_TRUE(SendMessageTimeoutA(dialog, WM_ENDSESSION, TRUE, 0, SMTO_NORMAL, kWaitMs, &answer))
        << "no answer";
    EXPECT_EQ(WaitForExit(program, kWaitMs), std::optional<DWORD>(0)) << "the program stays";
    for (HANDLE process : running) {
        EXPECT_EQ(WaitForSingleObject(process, kWaitMs), WAIT_OBJECT_0)
            << "a process of the run runs on";
        CloseHandle(process);
    }
}

INSTANTIATE_TEST_SUITE_P(
    States, SessionEndWhatever,
    testing::Values(SessionStateCase{"Idle", SessionState::Idle},
                    SessionStateCase{"ChildHoldsTheOutput", SessionState::ChildHoldsTheOutput},
                    SessionStateCase{"StopQuestionUp", SessionState::StopQuestionUp},
                    SessionStateCase{"ClosingNoticeUp", SessionState::ClosingNoticeUp}),
    RowName());
