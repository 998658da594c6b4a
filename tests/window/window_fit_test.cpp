// The window fits the screen: the room it is given goes to the report, and
// at its designed size, the smallest it takes, it is laid out as designed.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/window/window_fit.h"
#include "exe_folder.h"
#include "window/main_window_fixture.h"
#include "window/window_places.h"

namespace {

// The controls' own places: a Type list with no rows, as the template
// alone makes it, opens to the whole height the template gives it.
std::vector<Place> ClosedOnly(std::vector<Place> places)
{
    places.erase(std::remove_if(places.begin(), places.end(),
                                [](const Place& place) { return place.openedList; }),
                 places.end());
    return places;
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

// The dialog as the template alone lays it out, built in this process from
// the exe's resources, with a dialog procedure that does nothing.
INT_PTR CALLBACK TemplateOnly(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}

// What `measure` gives of that dialog; nothing if it cannot be made.
template <typename Measure>
auto OfTemplateOnly(Measure measure) -> std::optional<decltype(measure(HWND()))>
{
    HMODULE program = LoadLibraryExA((ExeFolder() + "varkeltogui.exe").c_str(), nullptr,
                                     LOAD_LIBRARY_AS_DATAFILE);
    if (!program)
        return std::nullopt;
    HWND dialog =
        CreateDialogParamW(program, MAKEINTRESOURCEW(IDD_MAIN), nullptr, TemplateOnly, 0);
    std::optional<decltype(measure(HWND()))> measured;
    if (dialog) {
        measured = measure(dialog);
        DestroyWindow(dialog);
    }
    FreeLibrary(program);
    return measured;
}

// The template's labels reach under the fields beside them; the window
// ends each where that field begins, so that neither paints over the other.
std::vector<Place> LabelsEndingAtTheirFields(std::vector<Place> places)
{
    for (Place& label : places) {
        bool fitted = std::any_of(std::begin(kFollowing), std::end(kFollowing),
                                  [&](const Follows& follows) { return follows.id == label.id; });
        if (fitted || label.openedList)
            continue;
        for (const Place& beside : places) {
            RECT common;
            if (!beside.openedList && beside.box.left > label.box.left &&
                IntersectRect(&common, &label.box, &beside.box))
                label.box.right = std::min(label.box.right, beside.box.left);
        }
    }
    return places;
}

struct Designed {
    std::vector<Place> places;
    SIZE client;
};

std::optional<Designed> TemplateLayout()
{
    return OfTemplateOnly([](HWND dialog) { return Designed{Places(dialog), ClientAreaSize(dialog)}; });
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

// The client area as the screen shows it, once two grabs a moment apart
// agree.
std::vector<std::uint32_t> ShownClientArea(HWND dialog)
{
    RECT area;
    GetClientRect(dialog, &area);
    MapWindowPoints(dialog, nullptr, reinterpret_cast<POINT*>(&area), 2);
    std::vector<std::uint32_t> before;
    std::vector<std::uint32_t> now = ScreenPixels(area);
    WaitUntil(kWaitMs, [&] {
        Sleep(200);
        before = now;
        now = ScreenPixels(area);
        return now == before;
    });
    return now;
}

struct XSideCase {
    const char* name;
    const char* xdotool;
};

void PrintTo(const XSideCase& row, std::ostream* out)
{
    *out << row.name;
}

class WindowFit : public MainWindow {};
class WindowFitFromTheXSide : public MainWindow, public testing::WithParamInterface<XSideCase> {};
class WindowFitResizing : public MainWindow, public testing::WithParamInterface<SizeCase> {};

}  // namespace

TEST_F(WindowFit, OpensLaidOutAsTheTemplateAloneLaysItOut)
{
    std::optional<Designed> designed = TemplateLayout();
    ASSERT_TRUE(designed) << "no dialog from the exe's template";

    EXPECT_EQ(Shown(ClosedOnly(SettledPlaces(dialog))),
              Shown(LabelsEndingAtTheirFields(ClosedOnly(designed->places))));
    EXPECT_EQ(CoveredByTheProgressBar(designed->places), std::vector<std::string>());
    SIZE client = ClientAreaSize(dialog);
    EXPECT_EQ(client.cx, designed->client.cx);
    EXPECT_EQ(client.cy, designed->client.cy);
}

TEST_P(WindowFitResizing, GivesTheRoomToTheReportAndNeverGoesBelowTheDesignedSize)
{
    const SizeCase& c = GetParam();
    std::vector<Place> designed = SettledPlaces(dialog);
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
    std::vector<Place> designed = SettledPlaces(dialog);
    SIZE client = ClientAreaSize(dialog);

    ASSERT_TRUE(Maximise(dialog, designed, client));
    ASSERT_TRUE(Restore(dialog, designed, client));
}

// Under Wine the window manager does not know the smallest frame and lets
// the X window be made smaller: the window takes the smallest frame again,
// on the screen too, with Go and Quit and the whole report in it.
TEST_P(WindowFitFromTheXSide, GoesBackToTheDesignedSizeOnTheScreenToo)
{
    const XSideCase& c = GetParam();
    SIZE frame = FrameSize(dialog);
    std::vector<std::uint32_t> designed = ShownClientArea(dialog);
    // Larger first, so that the window's frame shows when Wine has heard of
    // the change.
    ASSERT_TRUE(ResizeWindow(dialog, frame.cx + 40, frame.cy + 100));

    ASSERT_TRUE(ResizeFromTheXSide(dialog, c.xdotool)) << "xdotool did not run to its end";
    SIZE now = {};
    ASSERT_TRUE(WaitUntil(kWaitMs, [&] {
        now = FrameSize(dialog);
        return now.cx == frame.cx && now.cy == frame.cy;
    })) << "a frame of " << now.cx << " by " << now.cy << ", designed " << frame.cx << " by "
        << frame.cy;
    std::size_t differing = 0;
    EXPECT_TRUE(WaitUntil(kWaitMs, [&] {
        std::vector<std::uint32_t> shown = ShownClientArea(dialog);
        if (shown.size() != designed.size())
            return false;
        differing = 0;
        for (std::size_t i = 0; i < shown.size(); ++i)
            differing += shown[i] != designed[i];
        return differing == 0;
    })) << differing << " of the client area's " << designed.size()
        << " pixels differ from the window at its designed size";
}

INSTANTIATE_TEST_SUITE_P(
    Resizes, WindowFitFromTheXSide,
    testing::Values(
        XSideCase{"Narrower", "windowsize $WINDOW $((WIDTH - 500)) $((HEIGHT - 100))"},
        XSideCase{"Shorter", "windowsize $WINDOW $((WIDTH - 40)) $((HEIGHT - 400))"},
        XSideCase{"Smaller", "windowsize $WINDOW $((WIDTH - 500)) $((HEIGHT - 400))"},
        // Openbox resizes a window dragged with Alt and the right button by
        // the corner nearest the pointer, from where the first move took it.
        XSideCase{"FrameDragged",
                  "mousemove $((X + WIDTH * 3 / 4)) $((Y + HEIGHT * 3 / 4)) keydown alt "
                  "mousedown 3 sleep 0.2 mousemove_relative 10 10 sleep 0.2 "
                  "mousemove_relative -- -510 -410 sleep 0.2 mouseup 3 keyup alt"}),
    RowName());

// Moved to a screen of lower DPI, the window takes the smaller frame the
// system suggests, below its smallest one at this DPI, with every control
// inside it; moved back, it is laid out and framed as designed again.
TEST_F(WindowFit, OnAScreenOfAnotherDpiAndBackTheLayoutFollows)
{
    std::vector<Place> designed = SettledPlaces(dialog);
    SIZE frame = FrameSize(dialog);
    RECT area;
    GetWindowRect(dialog, &area);
    HDC screen = GetDC(nullptr);
    int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);

    RECT smaller = {area.left, area.top, area.left + frame.cx * 2 / 3, area.top + frame.cy * 2 / 3};
    ASSERT_TRUE(SendDpiChanged(program, dialog, dpi * 2 / 3, smaller));
    EXPECT_TRUE(WaitUntil(kWaitMs, [&] {
        SIZE now = FrameSize(dialog);
        return now.cx < frame.cx && now.cy < frame.cy;
    })) << "held at the smallest frame of the screen before";
    SIZE client = ClientAreaSize(dialog);
    for (const Place& place : Places(dialog, false))
        EXPECT_TRUE(place.box.left >= 0 && place.box.top >= 0 && place.box.right <= client.cx &&
                    place.box.bottom <= client.cy)
            << Shown({place})[0] << " outside a client area of " << client.cx << " by "
            << client.cy;

    ASSERT_TRUE(SendDpiChanged(program, dialog, dpi, area));
    EXPECT_TRUE(SettlesAs(dialog, [&](SIZE) { return Shown(designed); }));
    SIZE back = FrameSize(dialog);
    EXPECT_EQ(back.cx, frame.cx);
    EXPECT_EQ(back.cy, frame.cy);
}

// The program lays itself out anew for a screen of another DPI from the
// font's base units there, which it measures itself; at the screen's DPI
// they are those the dialog manager laid the template out with.
TEST(WindowFitDpi, BaseUnitsMeasuredForTheScreensDpiAreTheDialogManagers)
{
    HDC screen = GetDC(nullptr);
    int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    struct Both {
        bool measured;
        DialogBaseUnits ours;
        RECT managers;
    };
    std::optional<Both> both = OfTemplateOnly([&](HWND dialog) {
        Both units = {false, {}, {0, 0, 4, 8}};
        units.measured = TemplateBaseUnitsAt(dialog, dpi, units.ours);
        MapDialogRect(dialog, &units.managers);
        return units;
    });
    ASSERT_TRUE(both) << "no dialog from the exe's template";
    ASSERT_TRUE(both->measured);
    EXPECT_EQ(both->ours.width, both->managers.right);
    EXPECT_EQ(both->ours.height, both->managers.bottom);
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
