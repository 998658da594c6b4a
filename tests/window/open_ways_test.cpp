// The ways the shell hands the program a recording besides its "..."
// button: a drop on the window and the command line ("Open with", a drop on
// the icon, "Send to", a shortcut). Each takes a file exactly as the picker
// does, refuses what it refuses, and changes nothing otherwise.

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "conversion/derive_names.h"
#include "conversion/report.h"
#include "converter_signal.h"
#include "window/main_window_fixture.h"

namespace {

// "{}" in a name stands for the folder the files are in.
std::wstring InFolder(const std::wstring& name, const std::string& folder)
{
    std::wstring named = name;
    std::wstring wideFolder = Widened(folder);
    for (std::size_t at = named.find(L"{}"); at != std::wstring::npos; at = named.find(L"{}", at))
        named.replace(at, 2, wideFolder);
    return named;
}

std::string InFolder(const std::string& name, const std::string& folder)
{
    std::string named = name;
    for (std::size_t at = named.find("{}"); at != std::string::npos; at = named.find("{}", at))
        named.replace(at, 2, folder);
    return named;
}

// Whatever the picker's rule proposes for a name without an extension, which
// the Windows file dialog reports at the name's end.
struct Derived {
    std::string destination;
    std::string tmpFile;
};

Derived DerivedFrom(const std::string& source)
{
    char destination[kDerivedPathSize];
    char tmpFile[kDerivedPathSize];
    DeriveOutputNames(source.c_str(), source.size(), destination, tmpFile);
    return {destination, tmpFile};
}

const char kNoNotice[] = "";

// The fields after a name was taken or refused, and the run that follows.
struct Outcome {
    const char* notice;       // the refusal, or kNoNotice
    const char* source;       // the fields afterwards, "{}" the folder
    const char* destination;  // nullptr: what the picker's rule derives from the source
    const char* tmpFile;      // the report's tmp file line; nullptr as for destination
};

class OpenWays : public MainWindow {
protected:
    // The fields before anything is dropped.
    static constexpr const char* kTypedSource = "typed.wav";
    static constexpr const char* kTypedDestination = "typed.cdt";

    // The refusal, if one is expected, then the fields and, unless they are
    // empty, a run whose report shows the tmp file line; after a refusal,
    // that nothing more came and that the pane holds the head alone.
    void ExpectOutcome(const Outcome& expected, const std::string& filesFolder)
    {
        if (expected.notice[0] != '\0') {
            std::string notice = InFolder(std::string(expected.notice), filesFolder);
            std::optional<Notice> refusal = WaitForNotice(program);
            ASSERT_TRUE(refusal) << "no \"" << notice << "\"";
            EXPECT_EQ(SeenOf(*refusal), (Seen{"Error", notice, NoticeIcon::Warning, dialog}));
            EXPECT_TRUE(DismissNotice(*refusal));
            EXPECT_FALSE(WaitForNotice(program, 500)) << "something followed the refusal";
            EXPECT_TRUE(SameText(Text(Item(IDC_LOG)), BuildReportHead()));
        }
        std::string source = InFolder(std::string(expected.source), filesFolder);
        if (source.empty()) {
            if (expected.notice[0] == '\0') {
                EXPECT_FALSE(WaitForNotice(program, 500)) << "a notice came";
            }
            ExpectFields("", "");
            return;
        }
        Derived derived = DerivedFrom(source);
        std::string destination = expected.destination
                                      ? InFolder(std::string(expected.destination), filesFolder)
                                      : derived.destination;
        std::string tmpFile =
            expected.tmpFile ? InFolder(std::string(expected.tmpFile), filesFolder) : derived.tmpFile;
        EXPECT_TRUE(WaitForText(Item(IDC_SOURCE), source)) << Text(Item(IDC_SOURCE));
        EXPECT_TRUE(WaitForText(Item(IDC_DEST), destination)) << Text(Item(IDC_DEST));
        EXPECT_TRUE(SameText(RunToDone(), DoneReport("", source, destination, tmpFile,
                                                 Echo({source, destination}))));
    }
};

// Files dropped at once; "{}" in their names is the program's folder.
struct DropCase {
    const char* name;
    std::vector<const wchar_t*> dropped;
    std::vector<const wchar_t*> made;  // the files there are
    Outcome outcome;                   // its names in the code page's bytes
    unsigned codePage = 1252;          // the test prefix's; 932 needs its locale
};

void PrintTo(const DropCase& row, std::ostream* out)
{
    *out << row.name;
}

class Drop : public OpenWays, public testing::WithParamInterface<DropCase> {};

// One character more than a path may have.
const std::wstring kTooLong = L"{}\\" + std::wstring(260, L'n') + L".wav";
const std::wstring kTooLongImage = L"{}\\" + std::wstring(260, L'n') + L".cdt";

}  // namespace

TEST_P(Drop, TakesOneRecordingAsPickedAndRefusesWhatItCannotTake)
{
    const DropCase& c = GetParam();
    if (GetACP() != c.codePage)
        GTEST_SKIP() << "needs code page " << c.codePage << ", this is " << GetACP();
    for (const wchar_t* made : c.made)
        ASSERT_TRUE(CreateSmallFile(InFolder(made, folder)));
    Fill(kTypedSource, kTypedDestination);
    std::vector<std::wstring> dropped;
    for (const wchar_t* name : c.dropped)
        dropped.push_back(InFolder(name, folder));

    ASSERT_TRUE(DropFiles(program, dialog, dropped));

    ExpectOutcome(c.outcome, folder);
}

INSTANTIATE_TEST_SUITE_P(
    Drops, Drop,
    testing::Values(
        DropCase{"OneFile", {L"{}\\game.wav"}, {L"{}\\game.wav"},
                 {kNoNotice, "{}\\game.wav", "{}\\game.cdt", "{}\\game.tmp"}},
        DropCase{"OneFileWithoutExtension", {L"{}\\take1"}, {L"{}\\take1"},
                 {kNoNotice, "{}\\take1", nullptr, nullptr}},
        // One file given twice, or a folder with one recording, is one file.
        DropCase{"OneFileTwice", {L"{}\\game.wav", L"{}\\GAME.wav"}, {L"{}\\game.wav"},
                 {kNoNotice, "{}\\game.wav", "{}\\game.cdt", "{}\\game.tmp"}},
        DropCase{"FolderWithOneRecording", {L"{}\\box"}, {L"{}\\box\\side.VOC", L"{}\\box\\a.cdt"},
                 {kNoNotice, "{}\\box\\side.VOC", "{}\\box\\side.cdt", "{}\\box\\side.tmp"}},
        // The program's folder holds the program and the converter alone.
        DropCase{"FolderWithoutRecordings", {L"{}"}, {},
                 {"No recordings in {}", "typed.wav", "typed.cdt", ""}},
        DropCase{"FoldersWithoutRecordings", {L"{}\\e1", L"{}\\e2", L"{}\\e3"},
                 {L"{}\\e1\\notes.txt", L"{}\\e2\\deeper\\x.wav", L"{}\\e3\\x.cdt"},
                 {"No recordings in {}\\e1\r\nnor in 2 other folders", "typed.wav", "typed.cdt",
                  ""}},
        // Would reach the converter as "Lodz.wav".
        DropCase{"NameOutsideTheCodePage", {L"{}\\\x0141\x00F3\x0064\x017A.wav"},
                 {L"{}\\\x0141\x00F3\x0064\x017A.wav"},
                 {"Unsupported character in source path", "typed.wav", "typed.cdt", ""}},
        DropCase{"NameTooLong", {kTooLong.c_str()}, {},
                 {"Source path too long", "typed.wav", "typed.cdt", ""}},
        // "tesuto": three UTF-16 units, six bytes; the names are cut in bytes.
        DropCase{"DoubleByteName",
                 {L"{}\\\x30C6\x30B9\x30C8.wav"},
                 {L"{}\\\x30C6\x30B9\x30C8.wav"},
                 {kNoNotice, "{}\\\x83\x65\x83\x58\x83\x67.wav", "{}\\\x83\x65\x83\x58\x83\x67.cdt",
                  "{}\\\x83\x65\x83\x58\x83\x67.tmp"},
                 932}),
    RowName());

// Shell drops reach only windows that say they take them.
TEST_F(OpenWays, WindowAcceptsDroppedFiles)
{
    EXPECT_TRUE(GetWindowLongW(dialog, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
}

namespace {

// What is up when a file is dropped.
enum class Busy { ConverterRunning, NoticeUp, PickerUp };

struct BusyCase {
    const char* name;
    Busy busy;
};

void PrintTo(const BusyCase& row, std::ostream* out)
{
    *out << row.name;
}

class DropWhileBusy : public OpenWays, public testing::WithParamInterface<BusyCase> {
protected:
    // Drops the file and waits until the program has had the drop: a
    // selection posted to the pane behind it comes out of the same queue
    // after it, whichever loop is running.
    void DropAndWait(const std::wstring& file)
    {
        ASSERT_TRUE(DropFiles(program, dialog, {file}));
        HWND pane = Item(IDC_LOG);
        PostMessageW(pane, EM_SETSEL, 3, 5);
        ASSERT_TRUE(WaitUntil(kWaitMs, [&] {
            std::optional<std::pair<DWORD, DWORD>> selection = EditSelection(pane);
            return selection && selection->first == 3 && selection->second == 5;
        })) << "the drop was not handled";
    }
};

}  // namespace

TEST_P(DropWhileBusy, ChangesNothing)
{
    std::wstring game = InFolder(L"{}\\game.wav", folder);
    ASSERT_TRUE(CreateSmallFile(game));
    ConverterSignal ready("drop-during-run");
    std::string actions = ready.Action() + " --sleep=1500";
    Fill(actions, "out.cdt");

    switch (GetParam().busy) {
    case Busy::ConverterRunning: {
        Click(Item(IDC_GO));
        ASSERT_TRUE(ready.WaitSet(kWaitMs)) << "the converter did not start";
        DropAndWait(game);
        EXPECT_TRUE(SameText(Done(), DoneReport("", actions, "out.cdt", "", "")));
        break;
    }
    case Busy::NoticeUp: {
        std::string empty = MakeFreshFolder("empty");
        ASSERT_FALSE(empty.empty());
        ASSERT_TRUE(DropFiles(program, dialog, {Widened(empty)}));
        std::optional<Notice> refusal = WaitForNotice(program);
        EXPECT_TRUE(RemoveFolder(empty));
        ASSERT_TRUE(refusal) << "no notice for a folder without recordings";
        DropAndWait(game);
        EXPECT_TRUE(DismissNotice(*refusal));
        break;
    }
    case Busy::PickerUp: {
        Click(Item(IDC_BROWSE_SOURCE));
        HWND picker = WaitForFileDialog(program, "");
        ASSERT_NE(picker, nullptr) << "no file dialog";
        DropAndWait(game);
        PressCancel(picker);
        EXPECT_TRUE(WaitUntilGone(picker));
        break;
    }
    }

    EXPECT_FALSE(WaitForNotice(program, 500)) << "the drop was taken up afterwards";
    ExpectFields(actions, "out.cdt");
}

INSTANTIATE_TEST_SUITE_P(Drops, DropWhileBusy,
                         testing::Values(BusyCase{"ConverterRunning", Busy::ConverterRunning},
                                         BusyCase{"NoticeUp", Busy::NoticeUp},
                                         BusyCase{"PickerUp", Busy::PickerUp}),
                         RowName());

namespace {

// `varkeltogui.exe ARGUMENTS`, "{}" in them standing for a folder of
// samples made before the program starts.
struct CommandLineCase {
    const char* name;
    std::wstring arguments;
    Outcome outcome;           // its names in the code page's bytes
    unsigned codePage = 1252;  // the test prefix's; 932 needs its locale
};

void PrintTo(const CommandLineCase& row, std::ostream* out)
{
    *out << row.name;
}

class CommandLine : public OpenWays, public testing::WithParamInterface<CommandLineCase> {
protected:
    void SetUp() override
    {
        samples = MakeFreshFolder("samples");
        ASSERT_FALSE(samples.empty());
        Start(true, std::string(), InFolder(GetParam().arguments, samples));
    }

    void TearDown() override
    {
        MainWindow::TearDown();
        if (!samples.empty()) {
            EXPECT_TRUE(RemoveFolder(samples)) << samples << " left behind";
        }
    }

    std::string samples;
};

const std::wstring kLodz = L"\x0141\x00F3\x0064\x017A";

}  // namespace

TEST_P(CommandLine, NamesTheSourceAndDestinationAsPicked)
{
    if (GetACP() != GetParam().codePage)
        GTEST_SKIP() << "needs code page " << GetParam().codePage << ", this is " << GetACP();
    ExpectOutcome(GetParam().outcome, samples);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLine,
    testing::Values(
        CommandLineCase{"OneArgument", L"\"{}\\game.wav\"",
                        {kNoNotice, "{}\\game.wav", "{}\\game.cdt", "{}\\game.tmp"}},
        CommandLineCase{"TwoArguments", L"\"{}\\game.wav\" \"{}\\tape.cdt\"",
                        {kNoNotice, "{}\\game.wav", "{}\\tape.cdt", "{}\\game.tmp"}},
        // Relative to the folder the program starts in, where the converter
        // runs too.
        CommandLineCase{"RelativeWithBlanks", L"\"side a.wav\"",
                        {kNoNotice, "side a.wav", "side a.cdt", "side a.tmp"}},
        CommandLineCase{"SourceWithoutExtension", L"\"{}\\take1\"",
                        {kNoNotice, "{}\\take1", nullptr, nullptr}},
        CommandLineCase{"FolderWithoutRecordings", L"\"{}\"", {"No recordings in {}", "", "", ""}},
        // "." and ".." in a folder's name are resolved in the notice.
        CommandLineCase{"RelativeFolderWithoutRecordings", L"\"{}\\.\\sub\\..\"",
                        {"No recordings in {}", "", "", ""}},
        // Two names whose second is no recording nor folder stay SOURCE
        // DESTINATION, and no converter takes a folder.
        CommandLineCase{"FolderAndDestination", L"\"{}\" \"{}\\tape.cdt\"",
                        {"Source is a folder, not a file", "", "", ""}},
        // As the shell quotes a folder: its closing \" arrives as a quotation
        // mark, which stands for the backslash, and the folder is looked in.
        CommandLineCase{"FolderWithTrailingBackslash", L"\"{}\\\"",
                        {"No recordings in {}\\", "", "", ""}},
        CommandLineCase{"DriveRoot", L"\"C:\\\"", {"No recordings in C:\\", "", "", ""}},
        CommandLineCase{"EmptyArgument", L"\"\"", {kNoNotice, "", "", ""}},
        CommandLineCase{"EmptyArgumentBeforeTheSource", L"\"\" \"{}\\game.wav\"",
                        {kNoNotice, "{}\\game.wav", "{}\\game.cdt", "{}\\game.tmp"}},
        CommandLineCase{"SourceOutsideTheCodePage", L"\"{}\\" + kLodz + L".wav\"",
                        {"Unsupported character in source path", "", "", ""}},
        CommandLineCase{"SourceTooLong", L"\"" + kTooLong + L"\"",
                        {"Source path too long", "", "", ""}},
        // The source is taken; the destination stays the one derived.
        CommandLineCase{"DestinationOutsideTheCodePage",
                        L"\"{}\\game.wav\" \"{}\\" + kLodz + L".cdt\"",
                        {"Unsupported character in destination path", "{}\\game.wav",
                         "{}\\game.cdt", "{}\\game.tmp"}},
        CommandLineCase{"DestinationTooLong", L"\"{}\\game.wav\" \"" + kTooLongImage + L"\"",
                        {"Destination path too long", "{}\\game.wav", "{}\\game.cdt",
                         "{}\\game.tmp"}},
        // Fewer than 260 UTF-16 units, but more than 259 bytes.
        CommandLineCase{"DoubleByteSourceTooLong",
                        L"\"{}\\" + std::wstring(130, L'\x30C6') + L".wav\"",
                        {"Source path too long", "", "", ""},
                        932}),
    RowName());

namespace {

// Where the converter is when the program starts, and whether starting it
// will find it there.
enum class ConverterAt { ProgramFolder, StartFolder, Path, Nowhere };

struct ConverterCase {
    const char* name;
    ConverterAt at;
    bool noCurrentFolder;  // NoDefaultCurrentDirectoryInExePath set
    bool found;
};

void PrintTo(const ConverterCase& row, std::ostream* out)
{
    *out << row.name;
}

// The program started in a folder of its own ("Start in"), with the
// converter in one of the places starting it looks, or in none.
class ConverterAtStart : public MainWindow, public testing::WithParamInterface<ConverterCase> {
protected:
    void SetUp() override
    {
        // First, so that TearDown always puts back what was there.
        char path[32767];
        DWORD length = GetEnvironmentVariableA("PATH", path, sizeof path);
        savedPath = std::string(path, length < sizeof path ? length : 0);

        const ConverterCase& c = GetParam();
        startFolder = MakeFreshFolder("start");
        pathFolder = MakeFreshFolder("path");
        ASSERT_FALSE(startFolder.empty() || pathFolder.empty());
        if (c.at == ConverterAt::StartFolder || c.at == ConverterAt::Path) {
            ASSERT_TRUE(PlaceConverter(c.at == ConverterAt::Path ? pathFolder : startFolder));
        }
        SetEnvironmentVariableA("PATH", (pathFolder + ";" + savedPath).c_str());
        if (c.noCurrentFolder)
            SetEnvironmentVariableA("NoDefaultCurrentDirectoryInExePath", "1");

        Start(c.at == ConverterAt::ProgramFolder, startFolder);
    }

    void TearDown() override
    {
        MainWindow::TearDown();
        SetEnvironmentVariableA("PATH", savedPath.c_str());
        SetEnvironmentVariableA("NoDefaultCurrentDirectoryInExePath", nullptr);
        for (const std::string& made : {startFolder, pathFolder})
            if (!made.empty()) {
                EXPECT_TRUE(RemoveFolder(made)) << made << " left behind";
            }
    }

    std::string startFolder;
    std::string pathFolder;
    std::string savedPath;
};

}  // namespace

// The pane says so at start exactly when Go will not find the converter,
// and names the program's own folder; the report of a run that could not
// start it ends by saying so again.
TEST_P(ConverterAtStart, PaneSaysWhetherGoWillFindIt)
{
    const ConverterCase& c = GetParam();
    // No other converter on the PATH or in the system folders.
    char found[MAX_PATH] = "";
    ASSERT_EQ(SearchPathA(nullptr, "varkelto.exe", nullptr, MAX_PATH, found, nullptr) > 0,
              c.at == ConverterAt::Path)
        << "a converter elsewhere: " << found;

    std::wstring head = Widened(BuildReportHead());
    std::wstring shown = c.found ? head : head + kConverterMissing + Widened(folder);
    EXPECT_EQ(UnicodeText(Item(IDC_LOG)), shown);

    Fill("in.wav", "out.cdt");
    std::string report = c.found ? DoneReport("", "in.wav", "out.cdt", "", Echo({"in.wav", "out.cdt"}))
                                 : Report("", "in.wav", "out.cdt", "", "");
    if (c.found) {
        EXPECT_TRUE(SameText(RunToDone(), report));
        return;
    }
    std::optional<Notice> failure = Go();
    ASSERT_TRUE(failure) << "no notice";
    EXPECT_EQ(SeenOf(*failure), (Seen{"Error", "Can't start console app", NoticeIcon::Warning, nullptr}));
    EXPECT_TRUE(DismissNotice(*failure));
    EXPECT_TRUE(WaitForText(Item(IDC_LOG), report + CantStartLine())) << Text(Item(IDC_LOG));
}

INSTANTIATE_TEST_SUITE_P(
    Places, ConverterAtStart,
    testing::Values(ConverterCase{"InTheProgramsFolder", ConverterAt::ProgramFolder, false, true},
                    ConverterCase{"InTheStartFolder", ConverterAt::StartFolder, false, true},
                    ConverterCase{"OnThePath", ConverterAt::Path, false, true},
                    // Then CreateProcess skips the current folder.
                    ConverterCase{"InTheStartFolderNotSearched", ConverterAt::StartFolder, true,
                                  false},
                    ConverterCase{"InTheProgramsFolderNoCurrentFolder", ConverterAt::ProgramFolder,
                                  true, true},
                    ConverterCase{"Nowhere", ConverterAt::Nowhere, false, false}),
    RowName());
