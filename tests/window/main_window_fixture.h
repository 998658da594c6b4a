#pragma once

// The real program started from a fresh folder and checked through its
// window: what every suite that drives the main window shares.

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/window/resource.h"
#include "conversion/user_texts.h"
#include "fixture/fixture_pattern.h"
#include "row_name.h"
#include "window/program_folder.h"
#include "window/window_driver.h"

// Long enough for a full capture to be read, shown and read back.
constexpr DWORD kRunWaitMs = 20000;

// What the user sees of a notice, and whose it is.
struct Seen {
    std::string caption;
    std::string text;
    NoticeIcon icon;
    HWND owner;

    bool operator==(const Seen& other) const
    {
        return caption == other.caption && text == other.text && icon == other.icon &&
               owner == other.owner;
    }
};

std::ostream& operator<<(std::ostream& out, const Seen& seen);
Seen SeenOf(const Notice& notice);

// Equal texts, or where they part: a report is too long to print whole.
testing::AssertionResult SameText(const std::string& actual, const std::string& expected);

// The report as the log pane shows it after a run.
std::string Report(const std::string& switchText, const std::string& source,
                   const std::string& destination, const std::string& tmpFile,
                   const std::string& printed);

// The line a report ends with once the run has written the fixture
// converter's tape image, a header and no block.
constexpr char kFixtureImageLine[] = "\r\n Tape image: 0 blocks, 0 bytes of data, 0:00, unchecked";

// The report of a run that wrote that tape image: Report and that line.
std::string DoneReport(const std::string& switchText, const std::string& source,
                       const std::string& destination, const std::string& tmpFile,
                       const std::string& printed);

// What the fixture converter prints for plain arguments: each as the C
// runtime split the command line.
std::string Echo(const std::vector<std::string>& arguments);

// The Source field's line while a queue of `count` recordings is loaded.
inline std::string QueueLine(std::size_t count)
{
    return "Queue of " + std::to_string(count) + " recordings (... or drop a file to convert one)";
}

// A path of exactly `length` characters.
std::string PathOfLength(std::size_t length, char filler);

class MainWindow : public testing::Test {
protected:
    void SetUp() override { Start(true); }

    void TearDown() override
    {
        EndProgram(program);
        if (!folder.empty()) {
            EXPECT_TRUE(RemoveFolder(folder)) << folder << " left behind";
        }
    }

    // Starts the program in its own folder, or in `startIn` (a shortcut's
    // "Start in"), with `arguments` on its command line.
    void Start(bool withConverter, const std::string& startIn = std::string(),
               const std::wstring& arguments = std::wstring())
    {
        folder = MakeProgramFolder(withConverter);
        ASSERT_FALSE(folder.empty()) << "no folder for the program";
        ASSERT_TRUE(StartProgram(folder + "\\varkeltogui.exe", startIn.empty() ? folder : startIn,
                                 program, arguments));
        dialog = WaitForDialog(program, PROGRAM_TITLE);
        ASSERT_NE(dialog, nullptr) << "the main dialog did not show";
    }

    HWND Item(int id) const { return Control(dialog, id); }

    // The list of recordings as the user reads it: each row's Recording,
    // State and Tape image, and with `columns` 7 what the image holds too
    // (Blocks, Data, Length, Checks).
    std::vector<std::vector<std::string>> Rows(int columns = 3)
    {
        std::vector<std::vector<std::string>> rows;
        for (const std::vector<std::wstring>& cells :
             ListRows(program, Item(IDC_RECORDINGS), columns)) {
            std::vector<std::string> row;
            for (const std::wstring& cell : cells) {
                int size = WideCharToMultiByte(CP_UTF8, 0, cell.c_str(), -1, nullptr, 0, nullptr, nullptr);
                std::string text(size > 0 ? size - 1 : 0, '\0');
                WideCharToMultiByte(CP_UTF8, 0, cell.c_str(), -1, &text[0], size, nullptr, nullptr);
                row.push_back(text);
            }
            rows.push_back(row);
        }
        return rows;
    }

    void Fill(const std::string& source, const std::string& destination)
    {
        ASSERT_TRUE(SetText(Item(IDC_SOURCE), source));
        ASSERT_TRUE(SetText(Item(IDC_DEST), destination));
    }

    void ExpectFields(const std::string& source, const std::string& destination)
    {
        EXPECT_EQ(Text(Item(IDC_SOURCE)), source);
        EXPECT_EQ(Text(Item(IDC_DEST)), destination);
    }

    // Presses Go; the first notice that follows.
    std::optional<Notice> Go(DWORD timeoutMs = kWaitMs)
    {
        Click(Item(IDC_GO));
        return WaitForNotice(program, timeoutMs);
    }

    // The window back at rest, as a closing notice finds it: Go reads Go,
    // every control takes input again, the pane typing too.
    void ExpectAtRest()
    {
        EXPECT_EQ(Text(Item(IDC_GO)), "&Go");
        for (HWND child : Children(dialog))
            EXPECT_TRUE(IsWindowEnabled(child)) << "control " << GetDlgCtrlID(child) << " greyed";
        EXPECT_EQ(GetWindowLongA(Item(IDC_LOG), GWL_STYLE) & ES_READONLY, 0)
            << "the pane is read-only";
    }

    // Waits for the request's closing notice, checks that it is `expected`
    // and that the window is at rest behind it, and dismisses it; the log
    // pane's text while it showed.
    std::string ClosesWith(const Seen& expected)
    {
        std::optional<Notice> closing = WaitForNotice(program, kRunWaitMs);
        if (!closing) {
            ADD_FAILURE() << "no \"" << expected.text << "\"";
            return std::string();
        }
        EXPECT_EQ(SeenOf(*closing), expected);
        ExpectAtRest();
        std::string log = Text(Item(IDC_LOG));
        EXPECT_TRUE(DismissNotice(*closing));
        return log;
    }

    std::string Done() { return ClosesWith(DoneNotice()); }

    // The line a report ends with when Go could not start the converter.
    std::string CantStartLine() const { return "Can't start varkelto.exe: put it in " + folder; }
    std::string NotWritten() { return ClosesWith(NotWrittenNotice()); }

    Seen DoneNotice() const { return {"Information", "Done!", NoticeIcon::Information, dialog}; }
    Seen NotWrittenNotice() const
    {
        return {"Error", "Destination file not written", NoticeIcon::Warning, dialog};
    }

    // The converter ended by an unhandled exception, after writing the
    // destination or not.
    Seen CrashedNotice(bool written) const
    {
        return {"Error",
                written ? "Converter crashed; destination file may be incomplete"
                        : "Converter crashed; destination file not written",
                NoticeIcon::Warning, dialog};
    }

    std::string RunToCrashed(bool written)
    {
        Click(Item(IDC_GO));
        return ClosesWith(CrashedNotice(written));
    }

    std::string RunToDone()
    {
        Click(Item(IDC_GO));
        return Done();
    }

    std::string RunToNotWritten()
    {
        Click(Item(IDC_GO));
        return NotWritten();
    }

    // A run that is meant to write the destination, or not to.
    std::string Run(bool writesDestination)
    {
        return writesDestination ? RunToDone() : RunToNotWritten();
    }

    // Opens a file dialog with one of the "..." buttons, types `name` and
    // presses OK or Cancel.
    void PickFile(int button, const char* title, const std::string& name, bool ok = true)
    {
        Click(Item(button));
        HWND picker = WaitForFileDialog(program, title);
        ASSERT_NE(picker, nullptr) << "no \"" << title << "\" dialog";
        ASSERT_TRUE(SetFileName(picker, name));
        if (ok)
            PressOk(picker);
        else
            PressCancel(picker);
        EXPECT_TRUE(WaitUntilGone(picker)) << "\"" << title << "\" stayed up for " << name;
    }

    void PickSource(const std::string& path) { PickFile(IDC_BROWSE_SOURCE, "Open", path); }
    void PickDestination(const std::string& path) { PickFile(IDC_BROWSE_DEST, "Save As", path); }

    // The save picker's own prompt about a name that exists, answered Yes:
    // the picker takes the name and goes.
    bool ConfirmOverwrite(HWND picker)
    {
        std::optional<Notice> prompt = WaitForNotice(program);
        if (!prompt || prompt->owner != picker)
            return false;
        return AnswerNotice(*prompt, IDYES) && WaitUntilGone(picker);
    }

    // A destination that exists, picked and agreed to in the picker's prompt.
    void PickExistingDestination(const std::string& path)
    {
        Click(Item(IDC_BROWSE_DEST));
        HWND picker = WaitForFileDialog(program, "Save As");
        ASSERT_NE(picker, nullptr) << "no \"Save As\" dialog";
        ASSERT_TRUE(SetFileName(picker, path));
        PressOk(picker);
        EXPECT_TRUE(ConfirmOverwrite(picker)) << "no prompt about " << path;
    }

    // What a single Go asks when its destination exists, the name as typed.
    Seen ReplaceQuestion(const std::string& destination) const
    {
        return {"Replace", destination + " already exists. Replace it?", NoticeIcon::Question,
                dialog};
    }

    // Go's question about a destination that exists, answered.
    void AnswerReplaceQuestion(const std::string& destination, int answer = IDYES)
    {
        std::optional<Notice> question = WaitForNotice(program);
        ASSERT_TRUE(question) << "no question about " << destination;
        EXPECT_EQ(SeenOf(*question), ReplaceQuestion(destination));
        EXPECT_TRUE(AnswerNotice(*question, answer));
    }

    // Presses Go into a destination that exists and answers its question.
    void GoAnswering(const std::string& destination, int answer = IDYES)
    {
        Click(Item(IDC_GO));
        AnswerReplaceQuestion(destination, answer);
    }

    std::string RunToDoneReplacing(const std::string& destination)
    {
        GoAnswering(destination);
        return Done();
    }

    // A file in the program's folder, made so that the file dialogs find it.
    std::string ExistingFile(const std::string& name)
    {
        std::string path = folder + "\\" + name;
        EXPECT_TRUE(CreateSmallFile(path)) << path;
        return path;
    }

    Program program;
    HWND dialog = nullptr;
    std::string folder;
};

class MainWindowWithoutConverter : public MainWindow {
protected:
    void SetUp() override { Start(false); }
};
