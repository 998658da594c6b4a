// Several recordings given at once, by a drop, the picker or the command
// line: the queue they make, as the window shows it, and the ways back to a
// single source.

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "conversion/report.h"
#include "window/main_window_fixture.h"

namespace {

// "{}" in a name stands for the folder of recordings.
std::string InFolder(std::string name, const std::string& folder)
{
    for (std::size_t at = name.find("{}"); at != std::string::npos; at = name.find("{}", at))
        name.replace(at, 2, folder);
    return name;
}

// How the names reach the program.
enum class Way { Drop, CommandLine, Picker };

// A recording of the queue and the tape image it will make.
struct Queued {
    const char* recording;
    const char* image;
};

struct QueueCase {
    const char* name;
    Way way;
    std::vector<const char*> made;   // files there are
    std::vector<const char*> given;  // the picker's are typed without "{}\\"
    std::vector<Queued> queued;      // in the queue's order
    const char* note = "";           // the pane's line below the list
};

void PrintTo(const QueueCase& row, std::ostream* out)
{
    *out << row.name;
}

// The program starts in the folder of recordings, where relative names lead.
class QueueFixture : public MainWindow {
protected:
    void SetUp() override {}

    // The files made first, then the program started with these names on
    // its command line.
    void StartWith(const std::vector<const char*>& made,
                   const std::vector<const char*>& commandLine = {})
    {
        samples = MakeFreshFolder("recordings");
        ASSERT_FALSE(samples.empty());
        for (const char* name : made)
            ASSERT_TRUE(CreateSmallFile(InFolder(name, samples))) << name;
        std::wstring arguments;
        for (const char* name : commandLine)
            arguments += L"\"" + Widened(InFolder(name, samples)) + L"\" ";
        Start(true, samples, arguments);
    }

    void TearDown() override
    {
        MainWindow::TearDown();
        if (!samples.empty()) {
            EXPECT_TRUE(RemoveFolder(samples)) << samples << " left behind";
        }
    }

    // The Source field's count, where the images go, and the pane's list.
    void ExpectQueueShown(const std::vector<Queued>& queued, const std::string& imagesGo,
                          const std::string& note = std::string())
    {
        std::string list = BuildReportHead();
        const char* lineBreak = "";
        for (const Queued& row : queued) {
            list += lineBreak + InFolder(row.recording, samples) + " -> " +
                    InFolder(row.image, samples);
            lineBreak = "\r\n ";
        }
        if (!note.empty())
            list += "\r\n " + InFolder(note, samples);
        EXPECT_TRUE(WaitForText(Item(IDC_SOURCE), QueueLine(queued.size())))
            << Text(Item(IDC_SOURCE));
        EXPECT_EQ(Text(Item(IDC_DEST)), imagesGo);
        EXPECT_TRUE(SameText(Text(Item(IDC_LOG)), list));
        EXPECT_TRUE(GetWindowLongW(Item(IDC_SOURCE), GWL_STYLE) & ES_READONLY)
            << "the Source can be typed into";
        EXPECT_TRUE(GetWindowLongW(Item(IDC_DEST), GWL_STYLE) & ES_READONLY)
            << "the Destination can be typed into";
    }

    void ExpectSingleSource(const std::string& source, const std::string& destination)
    {
        EXPECT_TRUE(WaitForText(Item(IDC_SOURCE), source)) << Text(Item(IDC_SOURCE));
        EXPECT_EQ(Text(Item(IDC_DEST)), destination);
        EXPECT_FALSE(GetWindowLongW(Item(IDC_SOURCE), GWL_STYLE) & ES_READONLY)
            << "the Source stayed read-only";
        EXPECT_FALSE(GetWindowLongW(Item(IDC_DEST), GWL_STYLE) & ES_READONLY)
            << "the Destination stayed read-only";
        EXPECT_TRUE(SameText(Text(Item(IDC_LOG)), BuildReportHead()));
    }

    // Picks several files in the folder of recordings, as a user who
    // selects them there does.
    void PickSeveral(const std::vector<const char*>& names)
    {
        Click(Item(IDC_BROWSE_SOURCE));
        HWND picker = WaitForFileDialog(program, "Open");
        ASSERT_NE(picker, nullptr) << "no \"Open\" dialog";
        ASSERT_TRUE(OpenFolder(picker, samples));
        std::string typed;
        for (const char* name : names) {
            std::string inFolder = std::string(name).substr(3);  // without "{}\\"
            typed += std::string(typed.empty() ? "" : " ") + "\"" + inFolder + "\"";
        }
        ASSERT_TRUE(SetFileName(picker, typed));
        PressOk(picker);
        EXPECT_TRUE(WaitUntilGone(picker)) << "the picker stayed up for " << typed;
    }

    // Loads a queue of two by a drop.
    void LoadTwo()
    {
        StartWith({"{}\\a.wav", "{}\\b.wav"});
        ASSERT_TRUE(DropFiles(program, dialog,
                              {Widened(samples + "\\b.wav"), Widened(samples + "\\a.wav")}));
        ExpectQueueShown(kTwo, kBeside);
    }

    static constexpr const char* kBeside = "Tape images beside each recording";
    const std::vector<Queued> kTwo = {{"{}\\a.wav", "{}\\a.cdt"}, {"{}\\b.wav", "{}\\b.cdt"}};

    std::string samples;
};

class QueueFrom : public QueueFixture, public testing::WithParamInterface<QueueCase> {};

}  // namespace

TEST_P(QueueFrom, HoldsTheRecordingsInExplorersOrderEachOnce)
{
    const QueueCase& c = GetParam();
    StartWith(c.made, c.way == Way::CommandLine ? c.given : std::vector<const char*>());
    std::vector<std::wstring> names;
    for (const char* name : c.given)
        names.push_back(Widened(InFolder(name, samples)));

    switch (c.way) {
    case Way::Drop:
        ASSERT_TRUE(DropFiles(program, dialog, names));
        break;
    case Way::CommandLine:
        break;
    case Way::Picker:
        PickSeveral(c.given);
        break;
    }

    ExpectQueueShown(c.queued, kBeside, c.note);
    EXPECT_FALSE(NoticeShowing(program));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, QueueFrom,
    testing::Values(
        // Named files join whatever their extension, and one not there too.
        QueueCase{"DropOfSeveralFiles",
                  Way::Drop,
                  {"{}\\take10.wav", "{}\\take9.wav", "{}\\notes.txt"},
                  {"{}\\take10.wav", "{}\\notes.txt", "{}\\gone.voc", "{}\\take9.wav"},
                  {{"{}\\gone.voc", "{}\\gone.cdt"},
                   {"{}\\notes.txt", "{}\\notes.cdt"},
                   {"{}\\take9.wav", "{}\\take9.cdt"},
                   {"{}\\take10.wav", "{}\\take10.cdt"}}},
        // The recordings directly in the folder, by extension in any case:
        // no other file, nor a subfolder named as a recording, nor what is in one.
        QueueCase{"DropOfAFolder",
                  Way::Drop,
                  {"{}\\box\\Take10.wav", "{}\\box\\take9.WAV", "{}\\box\\side.aiff",
                   "{}\\box\\b.iff", "{}\\box\\c.aif", "{}\\box\\d.csw", "{}\\box\\e.voc",
                   "{}\\box\\readme.txt", "{}\\box\\side.cdt", "{}\\box\\inner\\deep.wav",
                   "{}\\box\\folder.wav\\x.txt"},
                  {"{}\\box"},
                  {{"{}\\box\\b.iff", "{}\\box\\b.cdt"},
                   {"{}\\box\\c.aif", "{}\\box\\c.cdt"},
                   {"{}\\box\\d.csw", "{}\\box\\d.cdt"},
                   {"{}\\box\\e.voc", "{}\\box\\e.cdt"},
                   {"{}\\box\\side.aiff", "{}\\box\\side.cdt"},
                   {"{}\\box\\take9.WAV", "{}\\box\\take9.cdt"},
                   {"{}\\box\\Take10.wav", "{}\\box\\Take10.cdt"}}},
        // A file named and also in a folder named, or named in another
        // case, is one file; a folder without recordings adds nothing but
        // the pane's note.
        QueueCase{"DropOfFoldersAndFiles",
                  Way::Drop,
                  {"{}\\box\\a.wav", "{}\\box\\b.voc", "{}\\empty\\x.cdt", "{}\\z.csw"},
                  {"{}\\z.csw", "{}\\empty", "{}\\box\\B.VOC", "{}\\box"},
                  {{"{}\\box\\a.wav", "{}\\box\\a.cdt"},
                   {"{}\\box\\B.VOC", "{}\\box\\B.cdt"},
                   {"{}\\z.csw", "{}\\z.cdt"}},
                  "No recordings in {}\\empty"},
        QueueCase{"PickerWithSeveralFiles",
                  Way::Picker,
                  {"{}\\side b.wav", "{}\\side a.voc", "{}\\side c.csw"},
                  {"{}\\side c.csw", "{}\\side a.voc"},
                  {{"{}\\side a.voc", "{}\\side a.cdt"}, {"{}\\side c.csw", "{}\\side c.cdt"}}},
        // Two names whose second is a recording or a folder are a queue.
        QueueCase{"CommandLineSecondARecording",
                  Way::CommandLine,
                  {"{}\\b.wav", "{}\\a.cdt"},
                  {"{}\\b.wav", "{}\\a.cdt.VOC"},
                  {{"{}\\a.cdt.VOC", "{}\\a.cdt.cdt"}, {"{}\\b.wav", "{}\\b.cdt"}}},
        QueueCase{"CommandLineSecondAFolder",
                  Way::CommandLine,
                  {"{}\\x.cdt", "{}\\box\\a.wav"},
                  {"{}\\x.cdt", "{}\\box"},
                  {{"{}\\box\\a.wav", "{}\\box\\a.cdt"}, {"{}\\x.cdt", "{}\\x.cdt"}}},
        // More than two, relative to the folder the program starts in.
        QueueCase{"CommandLineThreeNames",
                  Way::CommandLine,
                  {},
                  {"a.wav", "b.cdt", "c"},
                  {{"{}\\a.wav", "{}\\a.cdt"},
                   {"{}\\b.cdt", "{}\\b.cdt"},
                   {"{}\\c", "{}\\c.cdt"}}}),
    RowName());

namespace {

// How the user goes back from a queue to a single source.
enum class Back { PickOneFile, DropOneFile };

struct BackCase {
    const char* name;
    Back back;
};

void PrintTo(const BackCase& row, std::ostream* out)
{
    *out << row.name;
}

class QueueLeft : public QueueFixture, public testing::WithParamInterface<BackCase> {};

}  // namespace

TEST_P(QueueLeft, ForASingleSourceAsBefore)
{
    LoadTwo();
    std::string game = samples + "\\game.wav";
    ASSERT_TRUE(CreateSmallFile(game));

    switch (GetParam().back) {
    case Back::PickOneFile:
        PickSource(game);
        ExpectSingleSource(game, samples + "\\game.cdt");
        break;
    case Back::DropOneFile:
        ASSERT_TRUE(DropFiles(program, dialog, {Widened(game)}));
        ExpectSingleSource(game, samples + "\\game.cdt");
        break;
    }

    // A single run, its report and its notice as ever.
    std::string source = Text(Item(IDC_SOURCE));
    ASSERT_TRUE(SetText(Item(IDC_DEST), "out.cdt"));
    EXPECT_TRUE(SameText(RunToDone(), DoneReport("", source, "out.cdt", samples + "\\game.tmp",
                                                 Echo({source, "out.cdt"}))));
}

INSTANTIATE_TEST_SUITE_P(Ways, QueueLeft,
                         testing::Values(BackCase{"PickOneFile", Back::PickOneFile},
                                         BackCase{"DropOneFile", Back::DropOneFile}),
                         RowName());

namespace {

int ListRows(HWND list)
{
    DWORD_PTR rows = 0;
    if (!SendMessageTimeoutW(list, LVM_GETITEMCOUNT, 0, 0, SMTO_NORMAL, kWaitMs, &rows))
        return -1;
    return static_cast<int>(rows);
}

}  // namespace

// Keys pressed in the Source, a paste too, neither throw a loaded queue away
// nor, once it ran, its list and report; its "..." still goes back to one
// recording.
TEST_F(QueueFixture, KeystrokesInTheSourceKeepTheQueue)
{
    LoadTwo();
    HWND source = Item(IDC_SOURCE);
    auto pressInSource = [&] {
        ASSERT_TRUE(FocusControl(dialog, source));
        PlaceCaret(source, 3);
        for (UINT key : {UINT('X'), UINT(VK_BACK), UINT(VK_DELETE)})
            ASSERT_TRUE(PressKeyOnKeyboard(dialog, key));
        ASSERT_TRUE(PressKeysOnKeyboard(dialog, {VK_CONTROL, 'X'}));
        Paste(source, L"typed.wav");
        Sleep(200);
    };

    pressInSource();
    ExpectQueueShown(kTwo, kBeside);

    Click(Item(IDC_GO));
    Done();
    std::string report = Text(Item(IDC_LOG));
    ASSERT_EQ(ListRows(Item(IDC_RECORDINGS)), 2);
    pressInSource();
    EXPECT_EQ(Text(source), QueueLine(2));
    EXPECT_TRUE(SameText(Text(Item(IDC_LOG)), report));
    EXPECT_EQ(ListRows(Item(IDC_RECORDINGS)), 2);

    std::string game = samples + "\\game.wav";
    ASSERT_TRUE(CreateSmallFile(game));
    PickSource(game);
    ExpectSingleSource(game, samples + "\\game.cdt");
}

// A single file refused leaves the queue as it was.
TEST_F(QueueFixture, RefusedSingleFileKeepsTheQueue)
{
    LoadTwo();
    ASSERT_TRUE(DropFiles(program, dialog, {Widened(samples) + L"\\\x0141\x00F3\x0064\x017A.wav"}));
    std::optional<Notice> refusal = WaitForNotice(program);
    ASSERT_TRUE(refusal) << "no refusal";
    EXPECT_EQ(refusal->text, "Unsupported character in source path");
    EXPECT_TRUE(DismissNotice(*refusal));
    ExpectQueueShown(kTwo, kBeside);
}

// The Destination's "..." chooses the folder every tape image goes into,
// opening at the first recording's folder, so that OK at once chooses it;
// Cancel keeps where they went.
TEST_F(QueueFixture, DestinationPicksTheFolderOfTheImages)
{
    LoadTwo();
    std::string images = samples + "\\images";
    ASSERT_TRUE(CreateDirectoryA(images.c_str(), nullptr));

    Click(Item(IDC_BROWSE_DEST));
    HWND picker = WaitForFolderPicker(program);
    ASSERT_NE(picker, nullptr) << "no folder picker";
    PressCancel(picker);
    ASSERT_TRUE(WaitUntilGone(picker));
    ExpectQueueShown(kTwo, kBeside);

    Click(Item(IDC_BROWSE_DEST));
    picker = WaitForFolderPicker(program);
    ASSERT_NE(picker, nullptr) << "no folder picker";
    PressOk(picker);
    ASSERT_TRUE(WaitUntilGone(picker));
    ExpectQueueShown(kTwo, "Tape images into " + samples);

    Click(Item(IDC_BROWSE_DEST));
    picker = WaitForFolderPicker(program);
    ASSERT_NE(picker, nullptr) << "no folder picker";
    ASSERT_TRUE(SelectFolder(program, picker, Widened(images)));
    PressOk(picker);
    ASSERT_TRUE(WaitUntilGone(picker));
    ExpectQueueShown({{"{}\\a.wav", "{}\\images\\a.cdt"}, {"{}\\b.wav", "{}\\images\\b.cdt"}},
                     "Tape images into " + images);
}

// The list of a long queue outgrows the text the pane takes by default; the
// user may still type into it.
TEST_F(QueueFixture, PaneTakesTypingAfterALongList)
{
    std::vector<std::string> names;
    for (int i = 0; i < 120; ++i)
        names.push_back("{}\\" + std::string(100, 'r') + std::to_string(1000 + i) + ".wav");
    std::vector<const char*> made;
    for (const std::string& name : names)
        made.push_back(name.c_str());
    StartWith(made);
    ASSERT_TRUE(DropFiles(program, dialog, {Widened(samples)}));
    ASSERT_TRUE(WaitForText(Item(IDC_SOURCE), QueueLine(120)))
        << Text(Item(IDC_SOURCE));
    HWND pane = Item(IDC_LOG);
    std::string list = Text(pane);
    ASSERT_GT(list.size(), 32767u) << "the list fits the pane's default limit";
    ASSERT_TRUE(FocusControl(dialog, pane));
    PlaceCaret(pane, list.size());
    TypeChar(pane, 'x');
    EXPECT_TRUE(WaitForText(pane, list + "x")) << "nothing typed was taken";
}
