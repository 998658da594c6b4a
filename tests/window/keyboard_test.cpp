// The dialog finished from the keyboard alone, with keys pressed on the
// (virtual) keyboard: Tab reaches every control, the Type list included, the
// arrow keys choose its row, Alt+G runs with it, and a refusal puts the focus
// where the user must mend it.

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "conversion/loader_table.h"
#include "window/main_window_fixture.h"

namespace {

const char* ControlName(int id)
{
    switch (id) {
    case IDC_GO:
        return "Go";
    case IDC_QUIT:
        return "Quit";
    case IDC_SOURCE:
        return "Source";
    case IDC_DEST:
        return "Destination";
    case IDC_BROWSE_SOURCE:
        return "source ...";
    case IDC_BROWSE_DEST:
        return "destination ...";
    case IDC_TYPE:
        return "Type list";
    case IDC_RECORDINGS:
        return "list of recordings";
    case IDC_LOG:
        return "log pane";
    }
    return "?";
}

bool PressAltG(HWND dialog)
{
    return PressKeysOnKeyboard(dialog, {VK_MENU, 'G'});
}

}  // namespace

TEST_F(MainWindow, TabVisitsEveryControlInTemplateOrderTheTypeListIncluded)
{
    ASSERT_TRUE(WaitForFocus(Item(IDC_GO))) << "Go has not the focus at start";
    // Round to Go again: Tab leaves the log pane too.
    for (int id : {IDC_QUIT, IDC_SOURCE, IDC_DEST, IDC_BROWSE_SOURCE, IDC_BROWSE_DEST, IDC_TYPE,
                   IDC_RECORDINGS, IDC_LOG, IDC_GO}) {
        ASSERT_TRUE(PressKeyOnKeyboard(dialog, VK_TAB));
        ASSERT_TRUE(WaitForFocus(Item(id))) << "Tab did not reach the " << ControlName(id);
    }
}

TEST_F(MainWindow, ArrowKeysChooseTheTypeRowThatAltGRunsWith)
{
    Fill("in.wav", "out.cdt");
    HWND typeList = Item(IDC_TYPE);
    for (int press = 0; press < 3; ++press)
        ASSERT_TRUE(PressKeysOnKeyboard(dialog, {VK_SHIFT, VK_TAB}));
    ASSERT_TRUE(WaitForFocus(typeList)) << "Shift+Tab from Go did not reach the Type list";

    // A row that stays is checked by the step after it: keys are handled in
    // order, and a list that wrapped round would land elsewhere.
    constexpr int last = kLoaderCount - 1;
    const std::pair<UINT, int> steps[] = {
        {VK_DOWN, 1}, {VK_DOWN, 2}, {VK_UP, 1}, {VK_UP, 0},
        {VK_UP, 0}, {VK_DOWN, 1},  // the first row stays
        {VK_END, last},
        {VK_DOWN, last}, {VK_UP, last - 1},  // the last row stays
        {VK_HOME, 0}, {VK_END, last}, {VK_UP, last - 1}, {VK_UP, last - 2}, {VK_UP, last - 3},
    };
    for (const auto& [key, row] : steps) {
        ASSERT_TRUE(PressKeyOnKeyboard(dialog, key));
        EXPECT_TRUE(WaitUntil(kWaitMs, [&] { return ComboSelection(typeList) == row; }))
            << "key " << key << " left row " << ComboSelection(typeList) << ", not " << row;
    }

    ASSERT_TRUE(PressAltG(dialog));
    std::string log = Done();
    const char* chosen = LoaderTable[last - 3].switchText;
    EXPECT_TRUE(SameText(log, Report(chosen, "in.wav", "out.cdt", "",
                                     Echo({chosen, "in.wav", "out.cdt"}))));
}

namespace {

struct RefusalCase {
    const char* name;
    std::wstring source;
    std::wstring destination;
    const char* notice;
    int field;  // where the focus must go
};

void PrintTo(const RefusalCase& row, std::ostream* out)
{
    *out << row.name;
}

class RefusalFocus : public MainWindow, public testing::WithParamInterface<RefusalCase> {};

std::wstring WidePathOfLength(std::size_t length, wchar_t filler)
{
    return L"C:\\" + std::wstring(length - 3, filler);
}

}  // namespace

TEST_P(RefusalFocus, LeavesTheFocusInTheFieldItNamesWithItsTextSelected)
{
    const RefusalCase& c = GetParam();
    ASSERT_TRUE(SetUnicodeText(Item(IDC_SOURCE), c.source));
    ASSERT_TRUE(SetUnicodeText(Item(IDC_DEST), c.destination));
    // The caret somewhere in the middle of either field, as after typing.
    PlaceCaret(Item(IDC_SOURCE), c.source.size() / 2);
    PlaceCaret(Item(IDC_DEST), c.destination.size() / 2);

    ASSERT_TRUE(PressAltG(dialog));
    std::optional<Notice> notice = WaitForNotice(program);
    ASSERT_TRUE(notice) << "no notice";
    EXPECT_EQ(notice->text, c.notice);
    ASSERT_TRUE(DismissNotice(*notice));

    HWND field = Item(c.field);
    EXPECT_TRUE(WaitForFocus(field)) << "the focus is not in the " << ControlName(c.field);
    auto whole = std::make_pair(DWORD{0}, static_cast<DWORD>(UnicodeText(field).size()));
    EXPECT_EQ(EditSelection(field), std::optional(whole)) << "its text is not selected";
    EXPECT_EQ(UnicodeText(Item(IDC_SOURCE)), c.source);
    EXPECT_EQ(UnicodeText(Item(IDC_DEST)), c.destination);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusalFocus,
    testing::Values(
        RefusalCase{"SourceMissing", L"", L"out.cdt", "Source file missing", IDC_SOURCE},
        RefusalCase{"DestinationMissing", L"in.wav", L"", "Destination file missing", IDC_DEST},
        RefusalCase{"SourceTooLong", WidePathOfLength(260, L's'), L"out.cdt",
                    "Source path too long", IDC_SOURCE},
        RefusalCase{"DestinationTooLong", L"in.wav", WidePathOfLength(260, L'd'),
                    "Destination path too long", IDC_DEST},
        RefusalCase{"UnsupportedInSource", L"\u0141\u00f3d\u017a.wav", L"out.cdt",
                    "Unsupported character in source path", IDC_SOURCE},
        RefusalCase{"UnsupportedInDestination", L"in.wav", L"\u0141\u00f3d\u017a.cdt",
                    "Unsupported character in destination path", IDC_DEST},
        RefusalCase{"QuoteInSource", L"in\".wav", L"out.cdt", "Quotation mark in source path",
                    IDC_SOURCE},
        RefusalCase{"QuoteInDestination", L"in.wav", L"out\".cdt",
                    "Quotation mark in destination path", IDC_DEST}),
    RowName());
