// The real varkeltogui.exe, driven through its window. Each test starts the
// program from a fresh folder, with the fixture converter beside it as
// varkelto.exe unless the test is about a missing converter.

#include <windows.h>

#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "conversion/report.h"
#include "expected_loader_table.h"
#include "window/main_window_fixture.h"

// Every test compares what the window shows, above all the whole text of the log pane, with a text
// built by helpers such as DoneReport and Echo. The fixture supplies the state they share:
// `dialog`, `program` and `folder`. A run test fills both fields, chooses a Type row and then
// presses Go, because the fields and the row must be in place before the run reads them. ASSERT
// guards a step that later ones depend on, EXPECT a result that can fail alone. Table-driven
// suites pair a case struct with a class derived from MainWindow, so each row runs as a test of
// its own.
TEST_F(MainWindow, OpensWithItsControlsTheLoaderListAndTheReportHead)
{
    EXPECT_EQ(ClassName(dialog), "#32770");
    EXPECT_EQ(Text(dialog), PROGRAM_TITLE);

    struct Expected {
        int id;
        const char* className;
        const char* text;
    };
    // Template order, which is the tab order too; the labels have no id.
    const Expected controls[] = {
        {IDC_GO, "Button", "&Go"},
        {IDC_QUIT, "Button", "&Quit"},
        {-1, "Static", "Source      :"},
        {-1, "Static", "Destination :"},
        {IDC_SOURCE, "Edit", ""},
        {IDC_DEST, "Edit", ""},
        {IDC_BROWSE_SOURCE, "Button", "..."},
        {IDC_BROWSE_DEST, "Button", "..."},
        {-1, "Static", "Type :"},
        {IDC_TYPE, "ComboBox", "none"},
        {IDC_RECORDINGS, "SysListView32", ""},
        {IDC_LOG, "Edit", BuildReportHead()},
        {IDC_PROGRESS, "msctls_progress32", ""},
    };
    std::vector<HWND> children = Children(dialog);
    // The count must match before the loop, which indexes `controls` by the child's position: one
    // child more would read past the end of the array.
    ASSERT_EQ(children.size(), std::size(controls));
    for (std::size_t i = 0; i < children.size(); ++i) {
        SCOPED_TRACE("control " + std::to_string(i + 1));
        EXPECT_EQ(GetDlgCtrlID(children[i]), controls[i].id);
        EXPECT_EQ(ClassName(children[i]), controls[i].className);
        EXPECT_TRUE(SameText(Text(children[i]), controls[i].text));
    }

    // The labels are compared in order, so the row numbers used by the other tests are indexes
    // into kExpectedLoaders. The extra row comes last and shifts none of them.
    std::vector<std::string> labels;
    for (const ExpectedLoader& row : kExpectedLoaders)
        labels.push_back(row.label);
    // Not a loader: the row that tries them all, added at start.
    labels.push_back("Every loader (try each, keep the best)");
    EXPECT_EQ(ComboLabels(Item(IDC_TYPE)), labels);
    // Row 0 passes no switch, so tests that never touch the Type list expect an empty switch text
    // in their report.
    EXPECT_EQ(ComboSelection(Item(IDC_TYPE)), 0);
}

TEST_F(MainWindow, RunShowsTheWholeReportWithWhatTheConverterReceivedThenDone)
{
    // A relative destination is where the converter puts it: in the
    // program's current directory.
    Fill("C:\\tapes\\game.wav", "game.cdt");
    ASSERT_TRUE(SelectComboRow(Item(IDC_TYPE), 18));

    // Written out here instead of built by DoneReport, so the layout is checked once literally.
    // From " Destination" to " argv[1]" each line begins with a blank; the following argv lines
    // have none, being further lines of the converter's own output. The tmp file line is empty
    // because the source was typed, not picked.
    std::string expected = std::string(BuildReportHead()) +
                           "Source : C:\\tapes\\game.wav\r\n"
                           " Destination : game.cdt\r\n"
                           " Switch : /slock1\r\n"
                           " tmp file : \r\n"
                           " \r\n"
                           " varkelto.exe /slock1 \"C:\\tapes\\game.wav\" \"game.cdt\"\r\n"
                           " \r\n"
                           " argv[1]=[/slock1]\r\n"
                           "argv[2]=[C:\\tapes\\game.wav]\r\n"
                           "argv[3]=[game.cdt]\r\n" +
                           kFixtureImageLine;
    EXPECT_TRUE(SameText(RunToDone(), expected));
    ExpectFields("C:\\tapes\\game.wav", "game.cdt");
    EXPECT_EQ(ComboSelection(Item(IDC_TYPE)), 18);

    // Closing after a run keeps nothing: the program writes no file of its
    // own, only the converter its tape.
    ClickCloseBox(dialog);
    EXPECT_EQ(WaitForExit(program), std::optional<DWORD>(0));
    // The list is compared whole, so one extra file fails the test. Finding game.cdt here also
    // shows that the relative destination ended up in the program's folder.
    EXPECT_EQ(FilesIn(folder),
              (std::vector<std::string>{"game.cdt", "varkelto.exe", "varkeltogui.exe"}));
}

namespace {

// One row of input for ConverterRun with the outcome it should have. `row` is the index in the
// Type list and `switchText` the switch that row stands for, empty when none is passed.
struct RunCase {
    const char* name;
    int row;
    const char* switchText;
    std::string source;
    std::string destination;
    std::string printed;  // by the fixture converter, for these fields
    // Defaults to true, so only a case whose destination cannot be created has to set it.
    bool written = true;  // the destination, by the fixture converter
};

// GoogleTest finds PrintTo through the argument's namespace, so it has to stand in the same one as
// the type. Without it, a failing case would be printed as the raw bytes of the struct. The other
// case types below have theirs for the same reason.
void PrintTo(const RunCase& row, std::ostream* out)
{
    *out << row.name;
}

// MainWindow brings the started program, WithParamInterface brings GetParam.
class ConverterRun : public MainWindow, public testing::WithParamInterface<RunCase> {};

}  // namespace

TEST_P(ConverterRun, ReportHoldsInputsCommandAndOutputByteForByte)
{
    const RunCase& c = GetParam();
    Fill(c.source, c.destination);
    ASSERT_TRUE(SelectComboRow(Item(IDC_TYPE), c.row));

    // If the destination cannot be written, the report is expected without the ending that
    // DoneReport gives it. The same flag goes to Run, so both sides agree on how the run ends.
    std::string report = c.written ? DoneReport(c.switchText, c.source, c.destination, "", c.printed)
                                   : Report(c.switchText, c.source, c.destination, "", c.printed);
    EXPECT_TRUE(SameText(Run(c.written), report));
    ExpectFields(c.source, c.destination);
}

// The source field also serves as orders to the fixture converter: --text and --stderr name what
// it prints, --print=N asks for N characters of its pattern. So --print=0 expects nothing printed
// and --print=409600 expects all 409600 characters in the pane. Paths of 259 characters are the
// longest that Go accepts; InputProblem has 260 refused.
INSTANTIATE_TEST_SUITE_P(
    Fixture, ConverterRun,
    testing::Values(
        RunCase{"RowZeroPassesNoSwitch", 0, "", "in.wav", "out.cdt", Echo({"in.wav", "out.cdt"})},
        RunCase{"BlanksInPathsAreKept", 16, "/slauto", "  my tape.wav ", " out.cdt",
                Echo({"/slauto", "  my tape.wav ", " out.cdt"})},
        // No file name has 256 characters: the converter cannot write it.
        RunCase{"LongestPathsGoWhole", 21, "/slock4", PathOfLength(259, 's'),
                PathOfLength(259, 'd'),
                Echo({"/slock4", PathOfLength(259, 's'), PathOfLength(259, 'd')}), false},
        RunCase{"ErrorOutputInTurnWithOutput", 0, "",
                "--text=one\r\n --stderr=two\r\n --text=three\r\n --stderr=four\r\n", "out.cdt",
                "one\r\ntwo\r\nthree\r\nfour\r\n"},
        RunCase{"EmptyOutputEndsWithTheBreak", 1, "/alter", "--print=0", "out.cdt", ""},
        RunCase{"FullCaptureArrivesWhole", 6, "/specvar3", "--print=409600", "out.cdt",
                FixturePattern(409600)}),
    RowName());

// Wrapping a long line costs time that grows with the square of its length,
// so the log pane scrolls sideways: each line of the report is one row.
TEST_F(MainWindow, LongLinesStayOneRowInTheLogPane)
{
    // The prefix has 7 characters, so the source is 7 + 250 = 257 long, still within the 259 a
    // path may have. The long text then appears in the source line, in the command and in the
    // output.
    std::string longLine = "--text=" + std::string(250, 'w');
    Fill(longLine, "out.cdt");

    std::string shown = RunToDone();
    // The row count below means something only for the right text, so a difference ends the test
    // here.
    ASSERT_TRUE(SameText(shown, DoneReport("", longLine, "out.cdt", "", std::string(250, 'w'))));

    // A text with n breaks has n + 1 lines, and the edit control counts the empty one after a
    // final break too: "a\r\nb\r\n" has two breaks and three lines. Hence the start at 1.
    std::size_t lines = 1;
    for (std::size_t at = shown.find("\r\n"); at != std::string::npos; at = shown.find("\r\n", at + 2))
        ++lines;
    DWORD_PTR rows = 0;
    // EM_GETLINECOUNT counts wrapped rows separately, so wrapping would make `rows` larger than
    // `lines`. The timeout keeps a hung program from blocking the test.
    ASSERT_TRUE(SendMessageTimeoutA(Item(IDC_LOG), EM_GETLINECOUNT, 0, 0, SMTO_ABORTIFHUNG, kWaitMs, &rows));
    EXPECT_EQ(rows, lines);
}

TEST_F(MainWindow, SecondRunReplacesTheFirst)
{
    // The first run is the longer one and uses another switch, so any part of it left in the pane,
    // or a switch carried over, would show in the second report.
    Fill("--print=4000", "first.cdt");
    ASSERT_TRUE(SelectComboRow(Item(IDC_TYPE), 9));
    RunToDone();

    Fill("--text=second", "2.cdt");
    ASSERT_TRUE(SelectComboRow(Item(IDC_TYPE), 0));
    EXPECT_TRUE(SameText(RunToDone(), DoneReport("", "--text=second", "2.cdt", "", "second")));
}

namespace {

struct FocusCase {
    const char* name;
    int control;
};

void PrintTo(const FocusCase& row, std::ostream* out)
{
    *out << row.name;
}

class FocusAcrossARun : public MainWindow, public testing::WithParamInterface<FocusCase> {};

}  // namespace

// The log pane is hidden while it takes the new report; the focus stays where
// it was, in the pane too. Go comes as the button's command, since a click
// would give the button the focus.
TEST_P(FocusAcrossARun, StaysWithTheControlThatHadIt)
{
    Fill("--print=4000", "out.cdt");
    HWND focused = Item(GetParam().control);
    // The focus changes in another process, so the test waits until it has arrived before it
    // starts the run. Otherwise the check at the end could pass or fail for the wrong control.
    ASSERT_TRUE(FocusControl(dialog, focused));
    ASSERT_TRUE(WaitForFocus(focused));

    PostCommand(dialog, IDC_GO);
    // Done waits for the run that the posted command began; RunToDone would start one itself.
    EXPECT_TRUE(SameText(Done(), DoneReport("", "--print=4000", "out.cdt", "", FixturePattern(4000))));

    EXPECT_TRUE(WaitForFocus(focused)) << "the focus is on control "
                                       << GetDlgCtrlID(Focused(dialog));
}

// The log pane loses the focus when it is hidden and must get it back. The destination field is
// never hidden, and the refilled pane must not take the focus from it.
INSTANTIATE_TEST_SUITE_P(Controls, FocusAcrossARun,
                         testing::Values(FocusCase{"LogPane", IDC_LOG},
                                         FocusCase{"DestinationField", IDC_DEST}),
                         RowName());

namespace {

// `message` is the exact text of the one notice expected for these two fields.
struct ProblemCase {
    const char* name;
    std::string source;
    std::string destination;
    const char* message;
};

void PrintTo(const ProblemCase& row, std::ostream* out)
{
    *out << row.name;
}

class InputProblem : public MainWindow, public testing::WithParamInterface<ProblemCase> {};

}  // namespace

TEST_P(InputProblem, ShowsItsNoticeAndLeavesEverythingAsItWas)
{
    const ProblemCase& c = GetParam();
    Fill(c.source, c.destination);

    std::optional<Notice> notice = Go();
    ASSERT_TRUE(notice) << "no notice";
    // The owner is compared too: a notice of the request belongs to the dialog, whereas the one
    // for a converter that cannot start has none.
    EXPECT_EQ(SeenOf(*notice), (Seen{"Error", c.message, NoticeIcon::Warning, dialog}));
    EXPECT_TRUE(DismissNotice(*notice));

    // The pane still holds just the head, so the request was refused before any of its report was
    // shown.
    EXPECT_TRUE(SameText(Text(Item(IDC_LOG)), BuildReportHead()));
    ExpectFields(c.source, c.destination);
    // With both fields empty, a request that went on after the source's notice would come to the
    // missing destination and show a second one.
    EXPECT_FALSE(NoticeShowing(program)) << "the request went on after its notice";
}

// BothEmpty expects the source's message, which fixes the order of the checks. The lengths 260 and
// 400 lie one and many characters above the limit of 259. Paths stand between quotation marks in
// the command, so a mark inside one would end it early: out" /slock1.cdt would turn into two
// arguments.
INSTANTIATE_TEST_SUITE_P(
    Checks, InputProblem,
    testing::Values(
        ProblemCase{"BothEmpty", "", "", "Source file missing"},
        ProblemCase{"SourceEmpty", "", "out.cdt", "Source file missing"},
        ProblemCase{"DestinationEmpty", "in.wav", "", "Destination file missing"},
        ProblemCase{"SourceOneTooLong", PathOfLength(260, 's'), "out.cdt", "Source path too long"},
        ProblemCase{"SourceFarTooLong", PathOfLength(400, 's'), "out.cdt", "Source path too long"},
        ProblemCase{"DestinationOneTooLong", "in.wav", PathOfLength(260, 'd'),
                    "Destination path too long"},
        ProblemCase{"QuoteInSource", "in\".wav", "out.cdt", "Quotation mark in source path"},
        ProblemCase{"QuoteInDestination", "in.wav", "out\" /slock1.cdt",
                    "Quotation mark in destination path"}),
    RowName());

TEST_F(MainWindowWithoutConverter, CantStartThenTheReportSaysWhereTheConverterGoes)
{
    // SearchPathA returns 0 when it finds nothing. A converter elsewhere on the search path could
    // be started instead, and the test would then not see the failure it is about.
    char found[MAX_PATH] = "";
    ASSERT_EQ(SearchPathA(nullptr, "varkelto.exe", nullptr, MAX_PATH, found, nullptr), 0u)
        << "a converter can be found: " << found;
    ASSERT_EQ(FilesIn(folder), std::vector<std::string>{"varkeltogui.exe"});

    Fill("in.wav", "out.cdt");
    ASSERT_TRUE(SelectComboRow(Item(IDC_TYPE), 4));
    std::optional<Notice> failure = Go();
    ASSERT_TRUE(failure) << "no notice";
    // The runner's notice has no owner, unlike the request's own.
    EXPECT_EQ(SeenOf(*failure),
              (Seen{"Error", "Can't start console app", NoticeIcon::Warning, nullptr}));
    ExpectAtRest();
    // The report up to the command shows as soon as the checks have passed.
    std::string report = Report("/standard", "in.wav", "out.cdt", "", "");
    // Read while the notice is still up: once it is dismissed, the line about where the converter
    // goes is added and the text is no longer `report` alone.
    EXPECT_TRUE(SameText(Text(Item(IDC_LOG)), report)) << "report before the notice";
    EXPECT_TRUE(DismissNotice(*failure));

    // Where to put it, where its output would have been.
    EXPECT_TRUE(WaitForText(Item(IDC_LOG), report + CantStartLine())) << Text(Item(IDC_LOG));
    std::optional<Notice> further = WaitForNotice(program, 1000);
    // The message is built only when the expectation fails, that is when `further` holds a notice,
    // so reading its text there is valid.
    EXPECT_FALSE(further) << "then \"" << further->text << "\"";
}

TEST_F(MainWindow, SourcePickerFillsBothFieldsAndTheTmpLine)
{
    // Both files must exist, as the Open dialog refuses a missing one. The first name is the
    // longer, so a remainder of it in a field would be noticed.
    std::string first = ExistingFile("a much longer first name.wav");
    std::string source = ExistingFile("game.wav");
    std::string destination = folder + "\\game.cdt";
    Fill("typed.wav", "typed.cdt");

    PickSource(first);
    PickSource(source);

    ExpectFields(source, destination);
    // The tmp file line comes from the second pick alone.
    EXPECT_TRUE(SameText(RunToDone(), DoneReport("", source, destination, folder + "\\game.tmp",
                                             Echo({source, destination}))));
}

TEST_F(MainWindow, CancellingEitherPickerChangesNothing)
{
    std::string source = ExistingFile("game.wav");
    std::string other = ExistingFile("other.wav");
    PickSource(source);
    // Typed after the pick, so the destination differs both from the derived game.cdt and from
    // what the cancelled Save As dialog was given.
    ASSERT_TRUE(SetText(Item(IDC_DEST), "typed.cdt"));

    // The last argument makes PickFile cancel after naming other.wav. Had either pick counted, a
    // field would show that name or the tmp line would read other.tmp instead of game.tmp.
    PickFile(IDC_BROWSE_SOURCE, "Open", other, false);
    PickFile(IDC_BROWSE_DEST, "Save As", other, false);

    ExpectFields(source, "typed.cdt");
    EXPECT_TRUE(SameText(RunToDone(), DoneReport("", source, "typed.cdt", folder + "\\game.tmp",
                                             Echo({source, "typed.cdt"}))));
}

TEST_F(MainWindow, DestinationPickerSetsTheNameAsReturnedAndKeepsTheTmpLine)
{
    std::string source = ExistingFile("game.wav");
    // The blank and the extension .tzx must survive as they are. The tmp line keeps following the
    // source: game.tmp, not a name made from "side b".
    std::string destination = ExistingFile("side b.tzx");
    PickSource(source);

    PickExistingDestination(destination);

    ExpectFields(source, destination);
    EXPECT_TRUE(SameText(RunToDone(), DoneReport("", source, destination, folder + "\\game.tmp",
                                             Echo({source, destination}))));
}

TEST_F(MainWindow, SaveDialogTakesANameThatDoesNotExistYet)
{
    std::string destination = folder + "\\new tape.cdt";

    PickDestination(destination);

    ExpectFields("", destination);
    // Choosing a name only fills the field; no file may appear until a converter writes it.
    EXPECT_EQ(GetFileAttributesA(destination.c_str()), INVALID_FILE_ATTRIBUTES) << "file made";
}

namespace {

struct RefusedCase {
    const char* name;
    int button;
    const char* title;
    const char* typed;  // in the program's folder
};

void PrintTo(const RefusedCase& row, std::ostream* out)
{
    *out << row.name;
}

class RefusedPick : public MainWindow, public testing::WithParamInterface<RefusedCase> {};

}  // namespace

TEST_P(RefusedPick, FileDialogSaysWhyAndStaysUpUntilCancelled)
{
    const RefusedCase& c = GetParam();
    Fill("typed.wav", "typed.cdt");

    Click(Item(c.button));
    HWND picker = WaitForFileDialog(program, c.title);
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(SetFileName(picker, folder + "\\" + c.typed));
    PressOk(picker);
    std::optional<Notice> refusal = WaitForNotice(program);
    ASSERT_TRUE(refusal) << "the dialog took " << c.typed;
    // The owner is the picker, not the main window, so the refusal comes from the file dialog
    // itself and the program has not yet received a name.
    EXPECT_EQ(refusal->owner, picker);
    EXPECT_TRUE(DismissNotice(*refusal));
    EXPECT_TRUE(IsWindowVisible(picker));

    PressCancel(picker);
    EXPECT_TRUE(WaitUntilGone(picker));
    // The typed names must survive both the refusal and the cancelling.
    ExpectFields("typed.wav", "typed.cdt");
}

INSTANTIATE_TEST_SUITE_P(
    Pickers, RefusedPick,
    testing::Values(RefusedCase{"OpenMissingFile", IDC_BROWSE_SOURCE, "Open", "missing.wav"},
                    RefusedCase{"SaveInMissingFolder", IDC_BROWSE_DEST, "Save As",
                                "no folder\\new.cdt"}),
    RowName());

namespace {

// `onDisk` is the file created and `typed` the name given to the dialog; they differ only where
// Windows drops a trailing dot. The other two are the names expected from the pick, all within the
// program's folder.
struct DerivedCase {
    const char* name;
    const char* onDisk;
    const char* typed;
    const char* destination;
    const char* tmpFile;
};

void PrintTo(const DerivedCase& row, std::ostream* out)
{
    *out << row.name;
}

class DerivedNames : public MainWindow, public testing::WithParamInterface<DerivedCase> {};

}  // namespace

TEST_P(DerivedNames, FollowTheExtensionTheDialogReports)
{
    const DerivedCase& c = GetParam();
    ExistingFile(c.onDisk);
    std::string source = folder + "\\" + c.typed;
    std::string destination = folder + "\\" + c.destination;

    PickSource(source);

    ExpectFields(source, destination);
    EXPECT_TRUE(SameText(RunToDone(), DoneReport("", source, destination, folder + "\\" + c.tmpFile,
                                             Echo({source, destination}))));
}

// The extension is replaced whatever its length, so a.wave gives a.cdt and b.w gives b.cdt, and is
// added where there is none. For "take2." the source field keeps its dot, yet the derived names
// have a single one.
INSTANTIATE_TEST_SUITE_P(
    Pickers, DerivedNames,
    testing::Values(
        DerivedCase{"NoExtension", "take1", "take1", "take1.cdt", "take1.tmp"},
        // A trailing dot is no part of a Windows file name: "take2." is take2.
        DerivedCase{"EndsInADot", "take2", "take2.", "take2.cdt", "take2.tmp"},
        DerivedCase{"LongerExtension", "a.wave", "a.wave", "a.cdt", "a.tmp"},
        DerivedCase{"ShorterExtension", "b.w", "b.w", "b.cdt", "b.tmp"}),
    RowName());

TEST_F(MainWindow, DerivedDestinationTooLongGoesWholeIntoTheFieldAndGoRefusesIt)
{
    // The longest path the dialog can return, without an extension: the
    // derived name is four characters longer than a path may be.
    std::size_t room = 259 - folder.size() - 1;
    // The 1 taken off is for the backslash: a folder of 40 characters leaves 218, and 40 + 1 + 218
    // = 259. A single file name may have at most 255 characters. Were the folder longer than 258,
    // the unsigned subtraction would wrap to a huge number and fail here as well.
    ASSERT_LE(room, 255u) << "folder path too short for the test";
    std::string source = ExistingFile(std::string(room, 'n'));
    ASSERT_EQ(source.size(), 259u);

    PickSource(source);

    // The field now holds 259 + 4 = 263 characters. It is not cut to fit, so the length is refused
    // only when Go checks it.
    ExpectFields(source, source + ".cdt");
    std::optional<Notice> notice = Go();
    ASSERT_TRUE(notice) << "no notice";
    EXPECT_EQ(SeenOf(*notice),
              (Seen{"Error", "Destination path too long", NoticeIcon::Warning, dialog}));
    EXPECT_TRUE(DismissNotice(*notice));
    EXPECT_TRUE(SameText(Text(Item(IDC_LOG)), BuildReportHead()));
}

TEST_F(MainWindow, EscAndEnterInAFieldLeaveTheDialogOpen)
{
    // Both fields get input that Go would accept, so an Enter that pressed the default button
    // would start a run and change the log pane.
    Fill("in.wav", "out.cdt");
    for (int id : {IDC_SOURCE, IDC_DEST}) {
        HWND field = Item(id);
        std::string before = Text(field);
        ASSERT_TRUE(FocusControl(dialog, field));
        // With the caret at the end, the x lands after the old text, and the comparison also shows
        // that neither key added or removed anything.
        PlaceCaret(field, before.size());

        PressKey(field, VK_ESCAPE);
        PressKey(field, VK_RETURN);
        // Keys are handled in order: once the x shows, so have Esc and Enter.
        TypeChar(field, 'x');
        EXPECT_TRUE(WaitForText(field, before + "x")) << "field " << id;
    }

    EXPECT_TRUE(IsWindowVisible(dialog));
    EXPECT_FALSE(NoticeShowing(program));
    // An ended program would give a filled optional even with exit code 0, so false means that it
    // is still running. The 0 asks for its state now, without waiting.
    EXPECT_FALSE(WaitForExit(program, 0)) << "the program ended";
    EXPECT_TRUE(SameText(Text(Item(IDC_LOG)), BuildReportHead()));
}

// The log pane, a multiline edit, turns Esc into a posted WM_CLOSE to the
// dialog; that must not end the program and lose the report.
TEST_F(MainWindow, EscInTheLogPaneLeavesTheDialogOpen)
{
    HWND log = Item(IDC_LOG);
    std::string head = BuildReportHead();
    ASSERT_TRUE(FocusControl(dialog, log));
    PlaceCaret(log, head.size());

    ASSERT_TRUE(PressKeyOnKeyboard(dialog, VK_ESCAPE));
    // Keys are handled in order: once the x shows, Esc has been handled.
    ASSERT_TRUE(PressKeyOnKeyboard(dialog, 'X'));
    EXPECT_TRUE(WaitForText(log, head + "x"));

    // The close is posted and may take effect after the x has shown, so the program is given time
    // to end before it counts as still running.
    EXPECT_FALSE(WaitForExit(program, 500)) << "Esc ended the program";
    EXPECT_TRUE(IsWindowVisible(dialog));

    // The close box still closes.
    ClickCloseBox(dialog);
    // The close box reaches the dialog as WM_CLOSE too, so ignoring every such message would keep
    // out Esc but fail here.
    EXPECT_EQ(WaitForExit(program), std::optional<DWORD>(0));
}

TEST_F(MainWindow, EnterInTheLogPaneStartsANewLine)
{
    HWND log = Item(IDC_LOG);
    std::string head = BuildReportHead();
    ASSERT_TRUE(FocusControl(dialog, log));
    PlaceCaret(log, head.size());

    PressKey(log, VK_RETURN);

    EXPECT_TRUE(WaitForText(log, head + "\r\n"));
    EXPECT_TRUE(IsWindowVisible(dialog));
    // The fields are empty in this test, so an Enter that pressed Go would bring up the notice
    // about the missing source.
    EXPECT_FALSE(NoticeShowing(program));
}

namespace {

struct CloseCase {
    const char* name;
    // A plain function pointer is enough because the lambdas below capture nothing. They get the
    // dialog as an argument and look controls up with GetDlgItem, having no fixture whose Item
    // they could call.
    void (*close)(HWND dialog);
};

void PrintTo(const CloseCase& row, std::ostream* out)
{
    *out << row.name;
}

class Closing : public MainWindow, public testing::WithParamInterface<CloseCase> {};

}  // namespace

TEST_P(Closing, EndsTheProgramWithExitCodeZero)
{
    GetParam().close(dialog);
    EXPECT_EQ(WaitForExit(program), std::optional<DWORD>(0));
}

// The Alt keys are sent to the Go button because key messages go to the control with the focus.
// Alt+Q works through the mnemonic in the "&Quit" caption.
INSTANTIATE_TEST_SUITE_P(
    Ways, Closing,
    testing::Values(CloseCase{"CloseBox", [](HWND d) { ClickCloseBox(d); }},
                    // The Go button has the focus at start.
                    CloseCase{"AltF4", [](HWND d) { PressAltKey(GetDlgItem(d, IDC_GO), VK_F4); }},
                    CloseCase{"CloseMessage", [](HWND d) { PostClose(d); }},
                    CloseCase{"QuitButton", [](HWND d) { Click(GetDlgItem(d, IDC_QUIT)); }},
                    CloseCase{"AltQ", [](HWND d) { PressAltKey(GetDlgItem(d, IDC_GO), 'Q'); }}),
    RowName());

TEST_F(MainWindow, ChoosingATypeRowDoesNothingUntilGo)
{
    // With valid fields, a run started by the choice alone would show up in the log pane.
    Fill("in.wav", "out.cdt");

    ASSERT_TRUE(SelectComboRow(Item(IDC_TYPE), 18));

    EXPECT_FALSE(NoticeShowing(program));
    EXPECT_TRUE(SameText(Text(Item(IDC_LOG)), BuildReportHead()));
    ExpectFields("in.wav", "out.cdt");

    // Only the row showing when Go is pressed counts.
    ASSERT_TRUE(SelectComboRow(Item(IDC_TYPE), 5));
    // Row 18 was chosen first, yet only the switch of row 5 may appear, both in the command and in
    // what the converter received.
    EXPECT_TRUE(SameText(RunToDone(), DoneReport("/microkey", "in.wav", "out.cdt", "",
                                             Echo({"/microkey", "in.wav", "out.cdt"}))));
}
