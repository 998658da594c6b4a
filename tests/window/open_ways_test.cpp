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

#include "app/derive_names.h"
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

    // The refusal, if one is expected, then the fields and a run whose
    // report shows the tmp file line; after a refusal, that nothing more
    // came and that the pane holds the head alone.
    void ExpectOutcome(const Outcome& expected, const std::string& filesFolder)
    {
        if (expected.notice[0] != '\0') {
            std::optional<Notice> refusal = WaitForNotice(program);
            ASSERT_TRUE(refusal) << "no \"" << expected.notice << "\"";
            EXPECT_EQ(SeenOf(*refusal), (Seen{"Error", expected.notice, NoticeIcon::Warning, dialog}));
            EXPECT_TRUE(DismissNotice(*refusal));
            EXPECT_FALSE(WaitForNotice(program, 500)) << "something followed the refusal";
            EXPECT_TRUE(SameText(Text(Item(IDC_LOG)), BuildReportHead()));
        }
        std::string source = InFolder(std::string(expected.source), filesFolder);
        Derived derived = DerivedFrom(source);
        std::string destination = expected.destination
                                      ? InFolder(std::string(expected.destination), filesFolder)
                                      : derived.destination;
        std::string tmpFile =
            expected.tmpFile ? InFolder(std::string(expected.tmpFile), filesFolder) : derived.tmpFile;
        EXPECT_TRUE(WaitForText(Item(IDC_SOURCE), source)) << Text(Item(IDC_SOURCE));
        EXPECT_TRUE(WaitForText(Item(IDC_DEST), destination)) << Text(Item(IDC_DEST));
        EXPECT_TRUE(SameText(RunToDone(), Report("", source, destination, tmpFile,
                                                 Echo({source, destination}))));
    }
};

// Files dropped at once; "{}" in their names is the program's folder.
struct DropCase {
    const char* name;
    std::vector<const wchar_t*> dropped;
    std::vector<const wchar_t*> made;  // the files there are
    Outcome outcome;
};

void PrintTo(const DropCase& row, std::ostream* out)
{
    *out << row.name;
}

class Drop : public OpenWays, public testing::WithParamInterface<DropCase> {};

// One character more than a path may have.
const std::wstring kTooLong = L"{}\\" + std::wstring(260, L'n') + L".wav";

}  // namespace

TEST_P(Drop, TakesOneFileAsPickedAndRefusesTheRest)
{
    const DropCase& c = GetParam();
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
        DropCase{"TwoFiles",
                 {L"{}\\game.wav", L"{}\\other.wav"},
                 {L"{}\\game.wav", L"{}\\other.wav"},
                 {"Drop one file at a time", "typed.wav", "typed.cdt", ""}},
        DropCase{"AFolder", {L"{}"}, {}, {"Source is a folder, not a file", "typed.wav", "typed.cdt", ""}},
        // Would reach the converter as "Lodz.wav".
        DropCase{"NameOutsideTheCodePage", {L"{}\\\x0141\x00F3\x0064\x017A.wav"},
                 {L"{}\\\x0141\x00F3\x0064\x017A.wav"},
                 {"Unsupported character in source path", "typed.wav", "typed.cdt", ""}},
        DropCase{"NameTooLong", {kTooLong.c_str()}, {},
                 {"Source path too long", "typed.wav", "typed.cdt", ""}}),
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
        EXPECT_TRUE(SameText(Done(), Report("", actions, "out.cdt", "", "")));
        break;
    }
    case Busy::NoticeUp: {
        ASSERT_TRUE(DropFiles(program, dialog, {game, game}));
        std::optional<Notice> refusal = WaitForNotice(program);
        ASSERT_TRUE(refusal) << "no notice for two files";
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
