#pragma once

// Where the main window's controls are, and where they belong in a client
// area of another size: the room it is given goes to the report.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/window/resource.h"
#include "window/window_driver.h"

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
    {IDC_RECORDINGS, false, true, false},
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

// Opening the Type list to measure it may change its selection as the
// pointer passes over the list; `measureOpenedList` false leaves it closed.
std::vector<Place> Places(HWND dialog, bool measureOpenedList = true);

// The places once the window has stopped moving its controls: two reads a
// moment apart agree. Just after a move the Type list may still be as tall
// as its opened list.
std::vector<Place> SettledPlaces(HWND dialog, bool measureOpenedList = true);

// The designed places in a client area `wider` and `taller` than designed.
std::vector<Place> Grown(std::vector<Place> places, int wider, int taller);

// Places as lines that a failure prints whole.
std::vector<std::string> Shown(const std::vector<Place>& places);

SIZE FrameSize(HWND window);
SIZE ClientAreaSize(HWND window);

// The window manager may still move the frame a little after the window has
// taken its size, and the Type list opens where the frame was: polls until
// the places are those `expected` gives for the client area's size.
template <typename Expected>
testing::AssertionResult SettlesAs(HWND dialog, Expected expected, bool measureOpenedList = true)
{
    std::vector<std::string> shown;
    std::vector<std::string> wanted;
    if (WaitUntil(kWaitMs, [&] {
            wanted = expected(ClientAreaSize(dialog));
            shown = Shown(Places(dialog, measureOpenedList));
            return shown == wanted;
        }))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "shown " << testing::PrintToString(shown)
                                       << "\nexpected " << testing::PrintToString(wanted);
}

// Polls until the places are the designed ones grown by as much as the
// client area is now larger than the designed one.
testing::AssertionResult SettlesGrown(HWND dialog, const std::vector<Place>& designed,
                                      SIZE designedClient, bool measureOpenedList = true);

// Changes the window's size on the X side, as the window manager does when
// the frame is dragged: Wine hears of it once the X window has its size.
// Runs Debian's xdotool with `xdotool` as its words, given the X window in
// WINDOW and its place and size in X, Y, WIDTH and HEIGHT. True once it
// has ended, all its pointer and key events sent: the caller waits for the
// change. Left running, a drag's late release of the right button reached
// the next test's window and opened the list's menu over it.
bool ResizeFromTheXSide(HWND window, const std::string& xdotool);

// Maximises or restores the window as the title bar's boxes do, and waits
// until it is in that state with the client area to match (larger than
// designed, or the designed one), then for the places that go with it.
// IsZoomed alone may hold while the window still has its old size.
testing::AssertionResult Maximise(HWND dialog, const std::vector<Place>& designed,
                                  SIZE designedClient, bool measureOpenedList = true);
testing::AssertionResult Restore(HWND dialog, const std::vector<Place>& designed,
                                 SIZE designedClient, bool measureOpenedList = true);
