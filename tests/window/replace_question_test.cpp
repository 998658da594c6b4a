// A single Go into a destination that exists asks first, as a queue does:
// Yes replaces it, No starts nothing and changes nothing; a name agreed to
// in the save picker's own prompt is not asked about again until the
// Destination changes.

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "window/main_window_fixture.h"

namespace {

// How the existing destination came into the field after the first run.
enum class Named { Typed, PickedAndAgreed, PickedThenTyped, PickedThenNewSource };

struct QuestionCase {
    const char* name;
    Named named;
    int answer;  // IDYES or IDNO, if asked
    bool asked;
};

void PrintTo(const QuestionCase& row, std::ostream* out)
{
    *out << row.name;
}

class ReplaceQuestionAtGo : public MainWindow, public testing::WithParamInterface<QuestionCase> {
protected:
    std::string FileText(const std::string& path)
    {
        std::string text;
        HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return text;
        char bytes[64];
        DWORD read = 0;
        if (ReadFile(file, bytes, sizeof bytes, &read, nullptr))
            text.assign(bytes, read);
        CloseHandle(file);
        return text;
    }

    int ListRows()
    {
        DWORD_PTR rows = 0;
        SendMessageTimeoutW(Item(IDC_RECORDINGS), 0x1004 /* LVM_GETITEMCOUNT */, 0, 0,
                            SMTO_NORMAL, kWaitMs, &rows);
        return static_cast<int>(rows);
    }
};

}  // namespace

TEST_P(ReplaceQuestionAtGo, ReplacesOnlyWhatTheUserAgreedTo)
{
    const QuestionCase& c = GetParam();
    std::string source = ExistingFile("game.wav");
    std::string destination = folder + "\\game.cdt";
    // A first run leaves a report, a row and the destination of the user's.
    Fill("--text=first", "first.cdt");
    RunToDone();
    std::string report = Text(Item(IDC_LOG));
    ExistingFile("game.cdt");

    switch (c.named) {
    case Named::Typed:
        Fill(source, destination);
        break;
    case Named::PickedAndAgreed:
        PickSource(source);
        PickExistingDestination(destination);
        break;
    case Named::PickedThenTyped:
        PickSource(source);
        PickExistingDestination(destination);
        ASSERT_TRUE(SetText(Item(IDC_DEST), destination));
        break;
    case Named::PickedThenNewSource:
        PickExistingDestination(destination);
        PickSource(source);  // proposes game.cdt again
        break;
    }
    ExpectFields(source, destination);

    Click(Item(IDC_GO));
    std::optional<Notice> first = WaitForNotice(program, kRunWaitMs);
    ASSERT_TRUE(first) << "no notice";
    if (!c.asked) {
        EXPECT_EQ(SeenOf(*first), DoneNotice());
        EXPECT_TRUE(DismissNotice(*first));
        EXPECT_EQ(FileText(destination).substr(0, 7), "ZXTape!");
        return;
    }
    EXPECT_EQ(SeenOf(*first), ReplaceQuestion(destination));
    EXPECT_TRUE(WaitForFocus(GetDlgItem(first->box, IDNO))) << "Enter would replace it";
    ASSERT_TRUE(AnswerNotice(*first, c.answer));
    if (c.answer == IDYES) {
        Done();
        EXPECT_EQ(FileText(destination).substr(0, 7), "ZXTape!");
        return;
    }
    // No: nothing ran, nothing changed.
    EXPECT_FALSE(WaitForNotice(program, 500)) << "something followed No";
    ExpectAtRest();
    ExpectFields(source, destination);
    EXPECT_EQ(FileText(destination), "x");
    EXPECT_TRUE(SameText(Text(Item(IDC_LOG)), report));
    // A picked recording emptied the list.
    EXPECT_EQ(ListRows(), c.named == Named::Typed ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ReplaceQuestionAtGo,
    testing::Values(QuestionCase{"TypedYes", Named::Typed, IDYES, true},
                    QuestionCase{"TypedNo", Named::Typed, IDNO, true},
                    QuestionCase{"AgreedInThePicker", Named::PickedAndAgreed, IDNO, false},
                    QuestionCase{"TypedAfterThePicker", Named::PickedThenTyped, IDNO, true},
                    QuestionCase{"NewSourceAfterThePicker", Named::PickedThenNewSource, IDYES,
                                 true}),
    RowName());
