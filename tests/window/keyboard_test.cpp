// The dialog finished from the keyboard alone, with keys pressed on the
// (virtual) keyboard: Tab reaches every control, the Type list included, the
// arrow keys choose its row, Alt+G runs with it, a refusal puts the focus
// where the user must mend it, and only a key pressed after a notice showed
// answers it.

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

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
    constexpr int last = kLoaderCount;  // "Every loader", after the loaders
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
    EXPECT_TRUE(SameText(log, DoneReport(chosen, "in.wav", "out.cdt", "",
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

namespace {

// Keys that answer a notice with only OK, pressed a moment before the
// notice was asked for: by the press's time, a press that was on its way
// while the box came up.
struct EarlierPressCase {
    const char* name;
    std::vector<UINT> keys;
    DWORD beforeMs;  // before Go, which shows the notice at once
};

void PrintTo(const EarlierPressCase& row, std::ostream* out)
{
    *out << row.name;
}

class EarlierPress : public MainWindow, public testing::WithParamInterface<EarlierPressCase> {};

// Long enough for a notice to be read; one that a key answered goes within
// 50 ms.
constexpr DWORD kNoticeStandsMs = 500;

}  // namespace

// The press, its repeat and its release all reach the box while it is up
// and in front; none of them answers it. A fresh press of the same keys
// does.
TEST_P(EarlierPress, NeverAnswersTheNoticeAFreshPressDoes)
{
    const EarlierPressCase& c = GetParam();
    Fill("", "out.cdt");
    DWORD asked = GetTickCount();
    PostCommand(dialog, IDC_GO);
    std::optional<Notice> notice = WaitForNotice(program);
    ASSERT_TRUE(notice) << "no notice";
    ASSERT_EQ(notice->text, "Source file missing");
    ASSERT_TRUE(BringToFront(notice->box));

    ASSERT_TRUE(HoldKeysOnKeyboardSince(c.keys, asked - c.beforeMs));
    Sleep(kNoticeStandsMs);
    EXPECT_TRUE(IsWindowVisible(notice->box)) << "the press from before answered it";
    ASSERT_TRUE(HoldKeysOnKeyboard(c.keys));
    Sleep(kNoticeStandsMs);
    EXPECT_TRUE(IsWindowVisible(notice->box)) << "its repeat answered it";
    ASSERT_TRUE(ReleaseKeysOnKeyboard(c.keys));
    Sleep(kNoticeStandsMs);
    ASSERT_TRUE(IsWindowVisible(notice->box)) << "its release answered it";

    ASSERT_TRUE(HoldKeysOnKeyboard(c.keys));
    ASSERT_TRUE(ReleaseKeysOnKeyboard(c.keys));
    EXPECT_TRUE(WaitUntilGone(notice->box)) << "a fresh press did not answer it";
}

INSTANTIATE_TEST_SUITE_P(
    KeysPressedBefore, EarlierPress,
    testing::Values(EarlierPressCase{"EnterAtOnce", {VK_RETURN}, 0},
                    EarlierPressCase{"Enter30msBefore", {VK_RETURN}, 30},
                    EarlierPressCase{"Space60msBefore", {VK_SPACE}, 60},
                    EarlierPressCase{"EscapeAtOnce", {VK_ESCAPE}, 0},
                    EarlierPressCase{"AltF4AtOnce", {VK_MENU, VK_F4}, 0},
                    EarlierPressCase{"AltF440msBefore", {VK_MENU, VK_F4}, 40}),
    RowName());
