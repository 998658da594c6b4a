// Names the ANSI code page lacks, through the real window: the converter
// cannot receive them, so their recordings are skipped, but the pane and the
// copied report name them as the file system has them, never as the
// look-alike the code page would put in their place ("a.wav" for "ā.wav"),
// which may be another recording's.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conversion/report.h"
#include "window/queue_fixture.h"

namespace {

// "ā", which code page 1252 lacks and writes as "a".
const std::wstring kMacronA = L"\x0101";

class NamesOutsideTheCodePage : public Queue {
protected:
    void SetUp() override
    {
        if (GetACP() != 1252)
            GTEST_SKIP() << "needs code page 1252, this is " << GetACP();
        ASSERT_TRUE(MadeFolder());
        folder = Widened(recordings);
    }

    // The recordings named in the queue's folder, each with its actions;
    // the program started with them on its command line.
    void StartWithNamed(const std::vector<std::pair<std::wstring, std::string>>& named)
    {
        std::wstring arguments;
        for (const auto& [name, actions] : named) {
            ASSERT_TRUE(WriteUnicodeRecording(folder + L"\\" + name, actions));
            arguments += L" \"" + folder + L"\\" + name + L"\"";
        }
        Start(true, std::string(), arguments);
        ASSERT_TRUE(WaitUntil(kWaitMs, [&] { return Rows().size() == named.size(); }));
    }

    static bool WriteUnicodeRecording(const std::wstring& path, const std::string& actions)
    {
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return false;
        DWORD written = 0;
        bool wrote = WriteFile(file, actions.data(), static_cast<DWORD>(actions.size()), &written,
                               nullptr) &&
                     written == actions.size();
        return CloseHandle(file) && wrote;
    }

    std::vector<std::vector<std::wstring>> Rows()
    {
        return ListRows(program, Item(IDC_RECORDINGS), 3);
    }

    int RowOf(const std::wstring& name)
    {
        std::vector<std::vector<std::wstring>> rows = Rows();
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i][0] == name)
                return static_cast<int>(i);
        return -1;
    }

    // The pane's text once it shows `row`'s report, in UTF-16 as it holds it.
    testing::AssertionResult PaneShowsRow(int row, const std::wstring& report)
    {
        if (!SelectListRow(program, Item(IDC_RECORDINGS), row))
            return testing::AssertionFailure() << "row " << row << " not selected";
        std::wstring expected = Widened(BuildReportHead()) + report;
        std::wstring shown;
        if (WaitUntil(kWaitMs, [&] { return (shown = UnicodeText(Item(IDC_LOG))) == expected; }))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << testing::PrintToString(shown);
    }

    // A report of a recording skipped before its converter started.
    static std::wstring SkippedReport(const std::wstring& source, const std::wstring& image,
                                      const std::wstring& tmpFile, const std::wstring& reason)
    {
        return L"Source : " + source + L"\r\n Destination : " + image +
               L"\r\n Switch : \r\n tmp file : " + tmpFile + L"\r\n \r\n Skipped: " + reason +
               L"\r\n \r\n ";
    }

    std::wstring folder;
};

}  // namespace

// "ā.wav" is skipped beside a real "a.wav", which is converted: each row's
// report in the pane, and the whole report as copied, name each recording,
// its tape image and its temporary file as they are.
TEST_F(NamesOutsideTheCodePage, SkippedAndConvertedRecordingsAreEachNamedAsTheyAre)
{
    StartWithNamed({{kMacronA + L".wav", "--text=converted"}, {L"a.wav", "--text=converted a"}});
    PostCommand(dialog, IDC_GO);
    ClosesWith(Warning("1 of 2 tape images written"));

    std::wstring skipped =
        SkippedReport(folder + L"\\" + kMacronA + L".wav", folder + L"\\" + kMacronA + L".cdt",
                      folder + L"\\" + kMacronA + L".tmp", L"Unsupported character in source path");
    std::string a = recordings + "\\a";
    std::string converted =
        Report("", a + ".wav", a + ".cdt", a + ".tmp", "converted a").substr(
            std::string(BuildReportHead()).size()) +
        "\r\n Done!" + kFixtureImageLine + "\r\n \r\n ";

    int skippedRow = RowOf(kMacronA + L".wav");
    int convertedRow = RowOf(L"a.wav");
    ASSERT_GE(skippedRow, 0) << testing::PrintToString(Rows());
    ASSERT_GE(convertedRow, 0) << testing::PrintToString(Rows());
    EXPECT_TRUE(PaneShowsRow(skippedRow, skipped));
    EXPECT_TRUE(PaneShowsRow(convertedRow, Widened(converted)));

    std::wstring whole = WholeUnicodeReport();
    EXPECT_NE(whole.find(skipped), std::wstring::npos) << testing::PrintToString(whole);
    EXPECT_NE(whole.find(Widened(converted)), std::wstring::npos) << testing::PrintToString(whole);
    EXPECT_TRUE(FileExists(a + ".cdt"));
}

// The tape images' folder, picked with the Destination's "...", has a name
// the code page lacks: every recording is skipped, its report naming its
// tape image in that folder as it is.
TEST_F(NamesOutsideTheCodePage, ImageFolderOutsideTheCodePageIsNamedAsItIs)
{
    std::wstring images = folder + L"\\" + kMacronA + L" images";
    ASSERT_TRUE(CreateDirectoryW(images.c_str(), nullptr));
    StartWithNamed({{L"r0.wav", "--text=converted"}, {L"r1.wav", "--text=converted"}});
    Click(Item(IDC_BROWSE_DEST));
    HWND picker = WaitForFolderPicker(program);
    ASSERT_NE(picker, nullptr) << "no folder picker";
    ASSERT_TRUE(SelectFolder(program, picker, images));
    PressOk(picker);
    ASSERT_TRUE(WaitUntilGone(picker));
    ASSERT_TRUE(WaitForUnicodeText(Item(IDC_DEST), L"Tape images into " + images))
        << testing::PrintToString(UnicodeText(Item(IDC_DEST)));

    PostCommand(dialog, IDC_GO);
    ClosesWith(Warning("0 of 2 tape images written"));

    std::wstring whole = WholeUnicodeReport();
    for (int i = 0; i < 2; ++i) {
        std::wstring name = L"r" + std::to_wstring(i);
        std::wstring skipped = SkippedReport(folder + L"\\" + name + L".wav",
                                             images + L"\\" + name + L".cdt",
                                             folder + L"\\" + name + L".tmp",
                                             L"Unsupported character in destination path");
        EXPECT_TRUE(PaneShowsRow(RowOf(name + L".wav"), skipped)) << name;
        EXPECT_NE(whole.find(skipped), std::wstring::npos) << testing::PrintToString(whole);
    }
}
