// The window fits the screen: the room it is given goes to the report, and
// at its designed size, the smallest it takes, it is laid out as designed.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "exe_folder.h"
#include "window/main_window_fixture.h"

namespace {

// Which edges of a control move with the client area's right and bottom
// edges; the labels, which have no id, stay where they are.
struct Follows {
    int id;
    bool left;
    bool right;
    bool bottom;
};

constexpr Follows kFollowing[] = {
    {IDC_GO, true, true, false},
    {IDC_QUIT, true, true, false},
    {IDC_SOURCE, false, true, false},
    {IDC_DEST, false, true, false},
    {IDC_BROWSE_SOURCE, true, true, false},
    {IDC_BROWSE_DEST, true, true, false},
    {IDC_TYPE, false, true, false},
    {IDC_LOG, false, true, true},
    {IDC_PROGRESS, true, true, false},
};

// A control's rectangle in the dialog's client area; the Type list also
// with the size of its opened list.
struct Place {
    int id;
    bool openedList;
    RECT box;
};

std::vector<Place> Places(HWND dialog)
{
    std::vector<Place> places;
    for (HWND child : Children(dialog)) {
        Place place = {GetDlgCtrlID(child), false, {}};
        GetWindowRect(child, &place.box);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place.box), 2);
        places.push_back(place);
        if (place.id != IDC_TYPE)
            continue;
        // Only its size: it opens where the system finds room.
        RECT list = OpenedListArea(child).value_or(RECT{});
        place.openedList = true;
        place.box = {0, 0, list.right - list.left, list.bottom - list.top};
        places.push_back(place);
    }
    return places;
}

// The designed places in a client area `wider` and `taller` than designed.
std::vector<Place> Grown(std::vector<Place> places, int wider, int taller)
{
    for (Place& place : places) {
        for (const Follows& follows : kFollowing) {
            if (follows.id != place.id)
                continue;
            place.box.left += follows.left ? wider : 0;
            place.box.right += follows.right ? wider : 0;
            place.box.bottom += follows.bottom ? taller : 0;
        }
    }
    return places;
}

// The controls' own places: a Type list with no rows, as the template
// alone makes it, opens to the whole height the template gives it.
std::vector<Place> ClosedOnly(std::vector<Place> places)
{
    places.erase(std::remove_if(places.begin(), places.end(),
                                [](const Place& place) { return place.openedList; }),
                 places.end());
    return places;
}

// Places as lines that a failure prints whole.
std::vector<std::string> Shown(const std::vector<Place>& places)
{
    std::vector<std::string> lines;
    for (const Place& place : places) {
        const RECT& box = place.box;
        lines.push_back(std::to_string(place.id) + (place.openedList ? " opened" : "") + " at (" +
                        std::to_string(box.left) + "," + std::to_string(box.top) + ")-(" +
                        std::to_string(box.right) + "," + std::to_string(box.bottom) + ")");
    }
    return lines;
}

// The progress bar was fitted into room the designed controls leave: it
// must cover none of them, the labels included, at any size.
std::vector<std::string> CoveredByTheProgressBar(const std::vector<Place>& places)
{
    std::vector<std::string> covered;
    auto bar = std::find_if(places.begin(), places.end(),
                            [](const Place& place) { return place.id == IDC_PROGRESS; });
    if (bar == places.end())
        return {"no progress bar"};
    for (const Place& place : ClosedOnly(places)) {
        RECT common;
        if (place.id != IDC_PROGRESS && IntersectRect(&common, &place.box, &bar->box))
            covered.push_back(Shown({place}).front());
    }
    return covered;
}

SIZE FrameSize(HWND window)
{
    RECT frame;
    GetWindowRect(window, &frame);
    return {frame.right - frame.left, frame.bottom - frame.top};
}

SIZE ClientAreaSize(HWND window)
{
    RECT client;
    GetClientRect(window, &client);
    return {client.right, client.bottom};
}

// The window manager may still move the frame a little after the window has
// taken its size, and the Type list opens where the frame was: polls until
// the places are those `expected` gives for the client area's size.
template <typename Expected>
testing::AssertionResult SettlesAs(HWND dialog, Expected expected)
{
    std::vector<std::string> shown;
    std::vector<std::string> wanted;
    if (WaitUntil(kWaitMs, [&] {
            wanted = expected(ClientAreaSize(dialog));
            shown = Shown(Places(dialog));
            return shown == wanted;
        }))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "shown " << testing::PrintToString(shown)
                                       << "\nexpected " << testing::PrintToString(wanted);
}

// The dialog as the template alone lays it out, built in this process from
// the exe's resources, with a dialog procedure that does nothing.
INT_PTR CALLBACK TemplateOnly(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}

struct Designed {
    std::vector<Place> places;
    SIZE client;
};

std::optional<Designed> TemplateLayout()
{
    HMODULE program = LoadLibraryExA((ExeFolder() + "varkeltogui.exe").c_str(), nullptr,
                                     LOAD_LIBRARY_AS_DATAFILE);
    if (!program)
        return std::nullopt;
    HWND dialog =
        CreateDialogParamW(program, MAKEINTRESOURCEW(IDD_MAIN), nullptr, TemplateOnly, 0);
    std::optional<Designed> designed;
    if (dialog) {
        designed = Designed{Places(dialog), ClientAreaSize(dialog)};
        DestroyWindow(dialog);
    }
    FreeLibrary(program);
    return designed;
}

struct SizeCase {
    const char* name;
    int askWider;  // than the designed frame; negative for narrower
    int askTaller;
    int wider;  // what the window takes
    int taller;
};

void PrintTo(const SizeCase& row, std::ostream* out)
{
    *out << row.name;
}

class WindowFit : public MainWindow {};
class WindowFitResizing : public MainWindow, public testing::WithParamInterface<SizeCase> {};

}  // namespace

TEST_F(WindowFit, OpensLaidOutAsTheTemplateAloneLaysItOut)
{
    std::optional<Designed> designed = TemplateLayout();
    ASSERT_TRUE(designed) << "no dialog from the exe's template";

    EXPECT_EQ(Shown(ClosedOnly(Places(dialog))), Shown(ClosedOnly(designed->places)));
    EXPECT_EQ(CoveredByTheProgressBar(designed->places), std::vector<std::string>());
    SIZE client = ClientAreaSize(dialog);
    EXPECT_EQ(client.cx, designed->client.cx);
    EXPECT_EQ(client.cy, designed->client.cy);
}

TEST_P(WindowFitResizing, GivesTheRoomToTheReportAndNeverGoesBelowTheDesignedSize)
{
    const SizeCase& c = GetParam();
    std::vector<Place> designed = Places(dialog);
    SIZE frame = FrameSize(dialog);

    std::optional<SIZE> taken =
        RequestWindowSize(dialog, frame.cx + c.askWider, frame.cy + c.askTaller);
    ASSERT_TRUE(taken) << "the window did not answer";
    EXPECT_EQ(taken->cx, frame.cx + c.wider);
    EXPECT_EQ(taken->cy, frame.cy + c.taller);
    EXPECT_TRUE(SettlesAs(dialog, [&](SIZE) { return Shown(Grown(designed, c.wider, c.taller)); }));
    EXPECT_EQ(CoveredByTheProgressBar(Places(dialog)), std::vector<std::string>());

    // Back at the designed size, everything is where the template put it.
    ASSERT_TRUE(ResizeWindow(dialog, frame.cx, frame.cy));
    EXPECT_TRUE(SettlesAs(dialog, [&](SIZE) { return Shown(designed); }));
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, WindowFitResizing,
    // Each fits a 1280 by 1024 screen at 144 DPI too.
    testing::Values(SizeCase{"Wider", 100, 0, 100, 0}, SizeCase{"Taller", 0, 200, 0, 200},
                    SizeCase{"WiderAndTaller", 110, 150, 110, 150},
                    SizeCase{"Narrower", -150, 0, 0, 0}, SizeCase{"Shorter", 0, -100, 0, 0},
                    SizeCase{"Smaller", -150, -100, 0, 0},
                    SizeCase{"NarrowerButTaller", -150, 200, 0, 200}),
    RowName());

TEST_F(WindowFit, MaximisedTheReportTakesTheScreenAndRestoredAllIsAsDesigned)
{
    EXPECT_TRUE(GetWindowLongA(dialog, GWL_STYLE) & WS_MAXIMIZEBOX) << "no maximise box";
    std::vector<Place> designed = Places(dialog);
    SIZE client = ClientAreaSize(dialog);

    ASSERT_TRUE(SystemCommand(dialog, SC_MAXIMIZE));
    ASSERT_TRUE(WaitUntil(kWaitMs, [&] { return IsZoomed(dialog); }));
    EXPECT_TRUE(SettlesAs(dialog, [&](SIZE maximised) {
        return Shown(Grown(designed, maximised.cx - client.cx, maximised.cy - client.cy));
    }));
    SIZE maximised = ClientAreaSize(dialog);
    EXPECT_GT(maximised.cx, client.cx);
    EXPECT_GT(maximised.cy, client.cy);

    ASSERT_TRUE(SystemCommand(dialog, SC_RESTORE));
    ASSERT_TRUE(WaitUntil(kWaitMs, [&] { return !IsZoomed(dialog); }));
    EXPECT_TRUE(SettlesAs(dialog, [&](SIZE) { return Shown(designed); }));
}

// Set by tests/at_dpi.sh: the prefix must have the DPI asked for, or the
// rows above say nothing about it.
TEST(ScreenDpi, IsTheOneTheRunAsksFor)
{
    const char* asked = std::getenv("VARKELTO_TEST_DPI");
    if (!asked)
        GTEST_SKIP() << "run at the prefix's own DPI";
    HDC screen = GetDC(nullptr);
    int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(dpi, std::atoi(asked));
}
