// The fields and the Type list are drawn whole where the labels beside
// them reach: at start, after a change of size, during a run and after it.
// Each is compared, pixel for pixel, with a control of the same class,
// size, styles and text made here, alone in a dialog of the same template
// and so with the same font.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "converter_signal.h"
#include "exe_folder.h"
#include "window/main_window_fixture.h"
#include "window/window_places.h"

namespace {

constexpr int kWholeControls[] = {IDC_SOURCE, IDC_DEST, IDC_TYPE};

// Between a control made alone and the edges of its dialog's client area.
constexpr int kMargin = 8;

RECT FrameOnScreen(HWND control)
{
    RECT frame;
    GetWindowRect(control, &frame);
    return frame;
}

SIZE SizeOf(const RECT& area)
{
    return {area.right - area.left, area.bottom - area.top};
}

// The pixel the screen shows for a system colour.
std::uint32_t ScreenPixelOf(int systemColour)
{
    COLORREF colour = GetSysColor(systemColour);
    return static_cast<std::uint32_t>(GetRValue(colour)) << 16 |
           static_cast<std::uint32_t>(GetGValue(colour)) << 8 | GetBValue(colour);
}

// Lets this thread's windows paint until the dialog is on the screen with
// the control, alone in it, at their sizes: the dialog's background all
// around the control's frame and two grabs a moment apart agreeing; then
// what the frame shows. Win32 gives the dialog its new size at once, the
// window manager its X window some time later, and meanwhile the grab
// shows, beside the part of the control that fitted the old size, what
// lies below: on a busy machine, longer than a moment. Empty if it never
// shows so.
std::vector<std::uint32_t> PaintedHere(HWND dialog, const RECT& frame)
{
    RECT client;
    GetClientRect(dialog, &client);
    MapWindowPoints(dialog, nullptr, reinterpret_cast<POINT*>(&client), 2);
    SIZE size = SizeOf(client);
    const std::uint32_t background = ScreenPixelOf(COLOR_3DFACE);
    auto aroundIsBackground = [&](const std::vector<std::uint32_t>& pixels) {
        for (int y = 0; y < size.cy; ++y)
            for (int x = 0; x < size.cx; ++x)
                if (!PtInRect(&frame, {client.left + x, client.top + y}) &&
                    pixels[y * size.cx + x] != background)
                    return false;
        return true;
    };
    std::vector<std::uint32_t> before;
    std::vector<std::uint32_t> now;
    if (!WaitUntil(kWaitMs, [&] {
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&message);
            Sleep(100);
            before = now;
            now = ScreenPixels(client);
            return now == before && aroundIsBackground(now);
        }))
        return {};
    std::vector<std::uint32_t> shown;
    for (int y = frame.top; y < frame.bottom; ++y)
        for (int x = frame.left; x < frame.right; ++x)
            shown.push_back(now[(y - client.top) * size.cx + x - client.left]);
    return shown;
}

// A screen grab of one control, the program's or the one made here.
struct Grab {
    SIZE size;
    std::vector<std::uint32_t> pixels;
};

INT_PTR CALLBACK DoesNothing(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}

// The program's control as it is drawn when nothing else is drawn over it:
// made anew in a dialog from the program's own template, whose controls
// are all hidden, with the common controls the program's manifest asks
// for, which draw the fields' borders their own way. Nothing if it cannot be
// made, or not shown whole.
std::optional<Grab> DrawnAlone(HWND original, const RECT& frame)
{
    std::string exe = ExeFolder() + "varkeltogui.exe";
    HMODULE program = LoadLibraryExA(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!program)
        return std::nullopt;
    ACTCTXA manifest = {};
    manifest.cbSize = sizeof manifest;
    manifest.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    manifest.lpSource = exe.c_str();
    manifest.lpResourceName = CREATEPROCESS_MANIFEST_RESOURCE_ID;
    HANDLE context = CreateActCtxA(&manifest);
    ULONG_PTR cookie = 0;
    bool activated = context != INVALID_HANDLE_VALUE && ActivateActCtx(context, &cookie);
    HWND dialog = activated ? CreateDialogParamW(program, MAKEINTRESOURCEW(IDD_MAIN), nullptr,
                                                 DoesNothing, 0)
                            : nullptr;
    std::optional<Grab> grab;
    HWND made = nullptr;
    if (dialog) {
        for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            ShowWindow(child, SW_HIDE);
        std::string name = ClassName(original);
        bool list = name == "ComboBox";
        // Room for the control at the screen's bottom, wherever the
        // program's window is: a control outside its dialog's client area
        // would show what lies below it, perhaps the program's own control.
        // Down there it covers none of the program's fields, which have to
        // be drawn again when it has gone.
        SIZE size = SizeOf(frame);
        RECT room = {0, 0, size.cx + 2 * kMargin, size.cy + 2 * kMargin};
        AdjustWindowRectEx(&room, static_cast<DWORD>(GetWindowLongA(dialog, GWL_STYLE)), FALSE,
                           static_cast<DWORD>(GetWindowLongA(dialog, GWL_EXSTYLE)));
        SIZE roomSize = SizeOf(room);
        SetWindowPos(dialog, HWND_TOP, (GetSystemMetrics(SM_CXSCREEN) - roomSize.cx) / 2,
                     GetSystemMetrics(SM_CYSCREEN) - roomSize.cy, roomSize.cx, roomSize.cy,
                     SWP_NOACTIVATE);
        made = CreateWindowExA(
            static_cast<DWORD>(GetWindowLongA(original, GWL_EXSTYLE)), name.c_str(),
            list ? "" : Text(original).c_str(),
            static_cast<DWORD>(GetWindowLongA(original, GWL_STYLE)) | WS_VISIBLE, kMargin, kMargin,
            size.cx, list ? size.cy * 10 : size.cy, dialog, nullptr, GetModuleHandleA(nullptr),
            nullptr);
    }
    if (made) {
        SendMessageW(made, WM_SETFONT, SendMessageW(dialog, WM_GETFONT, 0, 0), TRUE);
        if (ClassName(original) == "ComboBox") {
            SendMessageA(made, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Text(original).c_str()));
            SendMessageA(made, CB_SETCURSEL, 0, 0);
        }
        // The window manager may still be placing the dialog.
        RECT madeFrame;
        bool whole = WaitUntil(kWaitMs, [&] {
            madeFrame = FrameOnScreen(made);
            RECT client;
            GetClientRect(dialog, &client);
            MapWindowPoints(dialog, nullptr, reinterpret_cast<POINT*>(&client), 2);
            RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
            RECT shown;
            IntersectRect(&shown, &client, &screen);
            IntersectRect(&shown, &shown, &madeFrame);
            return EqualRect(&shown, &madeFrame) != FALSE;
        });
        std::vector<std::uint32_t> painted;
        if (whole)
            painted = PaintedHere(dialog, madeFrame);
        if (!painted.empty())
            grab = Grab{SizeOf(madeFrame), painted};
    }
    if (dialog)
        DestroyWindow(dialog);
    if (activated)
        DeactivateActCtx(0, cookie);
    if (context != INVALID_HANDLE_VALUE)
        ReleaseActCtx(context);
    FreeLibrary(program);
    return grab;
}

std::string Described(HWND control)
{
    return ClassName(control) + " " + std::to_string(GetDlgCtrlID(control));
}

// How many of the control's pixels differ from those of the same control
// drawn alone; each wrong control with its count.
testing::AssertionResult DrawnWhole(HWND dialog)
{
    // The program's controls first, once it has stopped drawing: a dialog
    // made here shows for a moment where it likes, and the program draws
    // again what it covered.
    std::vector<RECT> frames;
    for (int id : kWholeControls)
        frames.push_back(FrameOnScreen(Control(dialog, id)));
    std::vector<std::vector<std::uint32_t>> before;
    std::vector<std::vector<std::uint32_t>> grabs;
    WaitUntil(kWaitMs, [&] {
        Sleep(200);
        before = grabs;
        grabs.clear();
        for (const RECT& frame : frames)
            grabs.push_back(ScreenPixels(frame));
        return grabs == before;
    });
    std::vector<std::string> wrong;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        HWND control = Control(dialog, kWholeControls[i]);
        const RECT& frame = frames[i];
        const std::vector<std::uint32_t>& shown = grabs[i];
        std::optional<Grab> alone = DrawnAlone(control, frame);
        if (!alone) {
            wrong.push_back(Described(control) + ": not made alone");
            continue;
        }
        SIZE size = SizeOf(frame);
        if (alone->size.cx != size.cx || alone->size.cy != size.cy) {
            wrong.push_back(Described(control) + ": made alone " + std::to_string(alone->size.cx) +
                            "x" + std::to_string(alone->size.cy) + ", shown " +
                            std::to_string(size.cx) + "x" + std::to_string(size.cy));
            continue;
        }
        int differing = 0;
        int firstColumn = size.cx;
        for (std::size_t pixel = 0; pixel < shown.size(); ++pixel) {
            if (shown[pixel] != alone->pixels[pixel]) {
                ++differing;
                firstColumn = std::min(firstColumn, static_cast<int>(pixel % size.cx));
            }
        }
        if (differing != 0)
            wrong.push_back(Described(control) + ": " + std::to_string(differing) +
                            " pixels differ, from column " + std::to_string(firstColumn));
    }
    if (wrong.empty())
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "not drawn whole: " << testing::PrintToString(wrong);
}

// Polls: the program may still be drawing what it just changed.
testing::AssertionResult SettlesDrawnWhole(HWND dialog)
{
    testing::AssertionResult whole = testing::AssertionSuccess();
    WaitUntil(kWaitMs, [&] {
        whole = DrawnWhole(dialog);
        return static_cast<bool>(whole);
    });
    return whole;
}

enum class When { AtStart, Maximised, ResizedFromOutside, DuringARun, AfterARun };

struct WholeCase {
    const char* name;
    When when;
};

void PrintTo(const WholeCase& row, std::ostream* out)
{
    *out << row.name;
}

class WindowFitFieldsWhole : public MainWindow, public testing::WithParamInterface<WholeCase> {};

}  // namespace

TEST_P(WindowFitFieldsWhole, WhereTheLabelsReach)
{
    const When when = GetParam().when;
    ConverterSignal printed("whole");
    std::vector<Place> designed = SettledPlaces(dialog, false);
    SIZE client = ClientAreaSize(dialog);
    switch (when) {
    case When::AtStart:
        break;
    case When::Maximised:
        ASSERT_TRUE(Maximise(dialog, designed, client, false));
        break;
    case When::ResizedFromOutside: {
        SIZE frame = FrameSize(dialog);
        ASSERT_TRUE(ResizeWindow(dialog, frame.cx + 110, frame.cy + 150));
        ASSERT_TRUE(SettlesGrown(dialog, designed, client, false));
        break;
    }
    case When::DuringARun:
        Fill("--text=printed " + printed.Action() + " --sleep=30000", "out.cdt");
        PostCommand(dialog, IDC_GO);
        ASSERT_TRUE(printed.WaitSet(kWaitMs)) << "the converter did not start";
        break;
    case When::AfterARun:
        Fill("--text=printed", "out.cdt");
        RunToDone();
        break;
    }
    EXPECT_TRUE(SettlesDrawnWhole(dialog));
}

INSTANTIATE_TEST_SUITE_P(Moments, WindowFitFieldsWhole,
                         testing::Values(WholeCase{"AtStart", When::AtStart},
                                         WholeCase{"Maximised", When::Maximised},
                                         WholeCase{"ResizedFromOutside", When::ResizedFromOutside},
                                         WholeCase{"DuringARun", When::DuringARun},
                                         WholeCase{"AfterARun", When::AfterARun}),
                         RowName());
