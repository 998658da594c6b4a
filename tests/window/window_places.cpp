#include "window/window_places.h"

#include <cstdint>

#include "window/program_folder.h"

namespace {

// A drag's pointer moves and sleeps take about a second; on a busy machine
// xdotool itself may take several to start.
constexpr DWORD kXdotoolWaitMs = 20000;

POINT ClientOrigin(HWND window)
{
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    return origin;
}

std::vector<Place> PlacesRead(HWND dialog, bool measureOpenedList)
{
    std::vector<Place> places;
    for (HWND child : Children(dialog)) {
        Place place = {GetDlgCtrlID(child), false, {}};
        GetWindowRect(child, &place.box);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place.box), 2);
        places.push_back(place);
        if (place.id != IDC_TYPE || !measureOpenedList)
            continue;
        // Only its size: it opens where the system finds room.
        RECT list = OpenedListArea(child).value_or(RECT{});
        place.openedList = true;
        place.box = {0, 0, list.right - list.left, list.bottom - list.top};
        places.push_back(place);
    }
    return places;
}

}  // namespace

std::vector<Place> Places(HWND dialog, bool measureOpenedList)
{
    // Each control is read on the screen and mapped into the client area: a
    // frame the window manager moves in between would place it where it
    // never was. Read again until the frame stood still throughout.
    std::vector<Place> places;
    for (int read = 0; read < 10; ++read) {
        POINT before = ClientOrigin(dialog);
        places = PlacesRead(dialog, measureOpenedList);
        POINT after = ClientOrigin(dialog);
        if (before.x == after.x && before.y == after.y)
            break;
    }
    return places;
}

std::vector<Place> SettledPlaces(HWND dialog, bool measureOpenedList)
{
    std::vector<std::string> before = Shown(Places(dialog, measureOpenedList));
    std::vector<Place> places;
    WaitUntil(kWaitMs, [&] {
        // The pause comes before the read, so even the first comparison is between reads 100 ms
        // apart.
        Sleep(100);
        places = Places(dialog, measureOpenedList);
        std::vector<std::string> now = Shown(places);
        bool settled = now == before;
        before = now;
        return settled;
    });
    return places;
}

std::vector<Place> Grown(std::vector<Place> places, int wider, int taller)
{
    for (Place& place : places) {
        for (const Follows& follows : kFollowing) {
            if (follows.id != place.id)
                continue;
            // With `wider` 100 and `taller` 50, Go moves right by 100 at its old width, while the
            // log pane stretches by 100 and 50. The opened list shares the Type box's id, so its
            // width grows too.
            place.box.left += follows.left ? wider : 0;
            place.box.right += follows.right ? wider : 0;
            place.box.bottom += follows.bottom ? taller : 0;
        }
    }
    return places;
}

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

testing::AssertionResult SettlesGrown(HWND dialog, const std::vector<Place>& designed,
                                      SIZE designedClient, bool measureOpenedList)
{
    return SettlesAs(
        dialog,
        [&](SIZE now) {
            return Shown(Grown(designed, now.cx - designedClient.cx, now.cy - designedClient.cy));
        },
        measureOpenedList);
}

testing::AssertionResult Maximise(HWND dialog, const std::vector<Place>& designed,
                                  SIZE designedClient, bool measureOpenedList)
{
    if (!SystemCommand(dialog, SC_MAXIMIZE))
        return testing::AssertionFailure() << "no answer to SC_MAXIMIZE";
    // At the old size the growth is 0 and the designed places would match, so SettlesGrown could
    // succeed before the window has grown.
    if (!WaitUntil(kWaitMs, [&] {
            SIZE now = ClientAreaSize(dialog);
            return IsZoomed(dialog) && now.cx > designedClient.cx && now.cy > designedClient.cy;
        }))
        return testing::AssertionFailure() << "not maximised";
    return SettlesGrown(dialog, designed, designedClient, measureOpenedList);
}

testing::AssertionResult Restore(HWND dialog, const std::vector<Place>& designed,
                                 SIZE designedClient, bool measureOpenedList)
{
    if (!SystemCommand(dialog, SC_RESTORE))
        return testing::AssertionFailure() << "no answer to SC_RESTORE";
    if (!WaitUntil(kWaitMs, [&] {
            SIZE now = ClientAreaSize(dialog);
            return !IsZoomed(dialog) && now.cx == designedClient.cx &&
                   now.cy == designedClient.cy;
        }))
        return testing::AssertionFailure() << "not restored";
    return SettlesGrown(dialog, designed, designedClient, measureOpenedList);
}

bool ResizeFromTheXSide(HWND window, const std::string& xdotool)
{
    char folder[MAX_PATH];
    if (GetCurrentDirectoryA(MAX_PATH, folder) == 0)
        return false;
    // Wine keeps a top-level window's X window in a property of its own.
    auto xWindow = reinterpret_cast<std::uintptr_t>(GetPropA(window, "__wine_x11_whole_window"));
    if (xWindow == 0)
        return false;
    // A Unix program gives back no handle to wait on: the shell leaves a
    // file in /tmp, drive Z: to Wine, once xdotool has ended. Named by the
    // display, which each test run has to itself, and deleted first: Wine's
    // process ids repeat from one run to the next.
    static int runs = 0;
    char display[32] = "";
    GetEnvironmentVariableA("DISPLAY", display, sizeof display);
    std::string ended = "/tmp/varkelto-xdotool.";
    for (const char* c = display; *c; ++c)
        if (*c >= '0' && *c <= '9')
            ended += *c;
    ended += "." + std::to_string(GetCurrentProcessId()) + "." + std::to_string(runs++);
    std::string endedOnZ = "Z:" + ended;
    for (char& c : endedOnZ)
        c = c == '/' ? '\\' : c;
    DeleteFileA(endedOnZ.c_str());
    if (!StartUnixProgram("Z:\\bin\\sh",
                          "/bin/sh -c \"eval $(/usr/bin/xdotool getwindowgeometry --shell " +
                              std::to_string(xWindow) + "); /usr/bin/xdotool " + xdotool +
                              "; : > " + ended + "\"",
                          folder))
        return false;
    bool done = WaitUntil(kXdotoolWaitMs, [&] {
        return GetFileAttributesA(endedOnZ.c_str()) != INVALID_FILE_ATTRIBUTES;
    });
    DeleteFileA(endedOnZ.c_str());
    return done;
}
