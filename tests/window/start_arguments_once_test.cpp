// What the command line named is taken once, at start: the message that
// has the dialog take it (WM_APP, posted at WM_INITDIALOG) may come again,
// from anywhere, and then changes nothing the user has done since.

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "window/main_window_fixture.h"

namespace {

// The program's private message for taking its start arguments.
constexpr UINT kTakeStartArguments = WM_APP;

struct OnceCase {
    const char* name;
    const wchar_t* arguments;
    const char* notice;  // what taking them shows, or nullptr
    const char* source;  // otherwise what the Source field then shows
};

void PrintTo(const OnceCase& row, std::ostream* out)
{
    *out << row.name;
}

class StartArgumentsOnce : public MainWindow, public testing::WithParamInterface<OnceCase> {
protected:
    void SetUp() override { Start(true, std::string(), GetParam().arguments); }

    // Posts the message again and waits until the dialog has had it: a
    // selection posted to the pane behind it comes out of the same queue
    // after it, whichever loop is running.
    void TakeAgain()
    {
        ASSERT_TRUE(PostMessageW(dialog, kTakeStartArguments, 0, 0));
        HWND pane = Item(IDC_LOG);
        PostMessageW(pane, EM_SETSEL, 3, 5);
        ASSERT_TRUE(WaitUntil(kWaitMs, [&] {
            std::optional<std::pair<DWORD, DWORD>> selection = EditSelection(pane);
            return selection && selection->first == 3 && selection->second == 5;
        })) << "the message was not handled";
    }
};

}  // namespace

TEST_P(StartArgumentsOnce, TakenAgainTheyChangeNothing)
{
    const OnceCase& c = GetParam();
    if (c.notice) {
        std::optional<Notice> shown = WaitForNotice(program);
        ASSERT_TRUE(shown) << "no \"" << c.notice << "\"";
        EXPECT_EQ(shown->text, c.notice);
        ASSERT_TRUE(DismissNotice(*shown));
    } else {
        ASSERT_TRUE(WaitForText(Item(IDC_SOURCE), c.source)) << Text(Item(IDC_SOURCE));
    }
    Fill("typed.wav", "typed.cdt");

    TakeAgain();

    std::optional<Notice> again = WaitForNotice(program, 500);
    EXPECT_FALSE(again) << "then \"" << again->text << "\"";
    ExpectFields("typed.wav", "typed.cdt");
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, StartArgumentsOnce,
    testing::Values(OnceCase{"Source", L"game.wav", nullptr, "game.wav"},
                    OnceCase{"Queue", L"a.wav b.cdt c", nullptr, "Queue of 3 recordings (... or drop a file to convert one)"},
                    OnceCase{"FolderAndDestination", L". out.cdt", "Source is a folder, not a file",
                             nullptr}),
    RowName());
