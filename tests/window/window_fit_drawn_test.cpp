// What a change of size leaves on the screen: every control drawn whole in
// its new place, as it was drawn before the change, idle and during a run.
// Read from the screen's pixels: a control's rectangle can be right while
// nothing, or half of it, is drawn there.

#include <windows.h>
#include <commctrl.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "converter_signal.h"
#include "window/main_window_fixture.h"
#include "window/window_places.h"

namespace {

// A control's client area as the screen showed it.
struct Picture {
    HWND control;
    RECT area;  // screen coordinates
    std::vector<std::uint32_t> pixels;
    // Whether each pixel is the control's alone to draw. Where the labels
    // reach under the fields, whichever of the two was drawn last shows.
    std::vector<bool> own;
};

RECT ClientOnScreen(HWND control)
{
    RECT area;
    GetClientRect(control, &area);
    MapWindowPoints(control, nullptr, reinterpret_cast<POINT*>(&area), 2);
    return area;
}

bool IsMarquee(HWND control)
{
    return ClassName(control) == PROGRESS_CLASSA &&
           (GetWindowLongA(control, GWL_STYLE) & PBS_MARQUEE) != 0;
}

// A marquee, the control's own or the one a single run draws on the bar,
// moves on by itself: two grabs of it a few of its steps apart differ.
bool MovesByItself(HWND control)
{
    if (ClassName(control) != PROGRESS_CLASSA || !IsWindowVisible(control))
        return false;
    if (IsMarquee(control))
        return true;
    RECT area = ClientOnScreen(control);
    std::vector<std::uint32_t> first = ScreenPixels(area);
    Sleep(250);
    return ScreenPixels(area) != first;
}

// A marquee moves on by itself: of its picture only the frame, its
// outermost pixels, is kept; the inside is blanked and not compared.
void KeepOnlyTheFrame(Picture& picture)
{
    SIZE size = {picture.area.right - picture.area.left, picture.area.bottom - picture.area.top};
    for (int y = 1; y < size.cy - 1; ++y) {
        for (int x = 1; x < size.cx - 1; ++x) {
            picture.pixels[y * size.cx + x] = 0;
            picture.own[y * size.cx + x] = false;
        }
    }
}

std::vector<Picture> Pictures(HWND dialog)
{
    std::vector<HWND> controls = Children(dialog);
    std::vector<RECT> frames;
    for (HWND control : controls) {
        RECT frame;
        GetWindowRect(control, &frame);
        frames.push_back(frame);
    }
    std::vector<Picture> pictures;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        RECT area = ClientOnScreen(controls[i]);
        Picture picture = {controls[i], area, ScreenPixels(area), {}};
        for (int y = area.top; y < area.bottom; ++y) {
            for (int x = area.left; x < area.right; ++x) {
                bool alone = true;
                for (std::size_t other = 0; other < frames.size(); ++other)
                    alone = alone && (other == i || !PtInRect(&frames[other], {x, y}));
                picture.own.push_back(alone);
            }
        }
        if (MovesByItself(controls[i]))
            KeepOnlyTheFrame(picture);
        pictures.push_back(picture);
    }
    return pictures;
}

bool SamePictures(const std::vector<Picture>& a, const std::vector<Picture>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].pixels != b[i].pixels)
            return false;
    return true;
}

// The window as drawn once it has stopped drawing: two grabs a moment apart
// agree.
std::vector<Picture> SettledPictures(HWND dialog)
{
    std::vector<Picture> before = Pictures(dialog);
    WaitUntil(kWaitMs, [&] {
        Sleep(200);
        std::vector<Picture> now = Pictures(dialog);
        bool settled = SamePictures(now, before);
        before = now;
        return settled;
    });
    return before;
}

// A stretch of a control's picture before the change, `dx` further on in
// the picture now.
struct Piece {
    int left;
    int width;
    int dx;
};

// The right margin of an edit, where a line cut at the edge before may now
// show more of itself.
int RightMargin(HWND edit)
{
    DWORD_PTR margins = 0;
    SendMessageTimeoutA(edit, EM_GETMARGINS, 0, 0, SMTO_ABORTIFHUNG, kWaitMs, &margins);
    return HIWORD(margins);
}

// What of a control's picture is kept when it grows: all of a control that
// keeps its size; the text of an edit, which keeps to its left (and top)
// edge; the Type list's halves, its text and its arrow, which keep to its
// left and right edges; the list of recordings but the last pixel column,
// where its column header's edge was and is now header.
std::vector<Piece> KeptPieces(HWND control, int widthBefore, int widthNow)
{
    if (ClassName(control) == "Edit")
        return {{0, widthBefore - RightMargin(control), 0}};
    if (ClassName(control) == "SysListView32")
        return {{0, widthBefore - 1, 0}};
    if (ClassName(control) == "ComboBox") {
        int half = widthBefore / 2;
        return {{0, half, 0}, {half, widthBefore - half, widthNow - widthBefore}};
    }
    return {{0, widthBefore, 0}};
}

SIZE SizeOf(const RECT& area)
{
    return {area.right - area.left, area.bottom - area.top};
}

// How many pixels of the kept pieces that are the control's own differ now; -1 if the control shrank
// below its picture before.
int DifferingPixels(const Picture& before, const Picture& now)
{
    SIZE was = SizeOf(before.area);
    SIZE is = SizeOf(now.area);
    if (is.cx < was.cx || is.cy < was.cy)
        return -1;
    int differing = 0;
    for (const Piece& piece : KeptPieces(before.control, was.cx, is.cx))
        for (int y = 0; y < was.cy; ++y)
            for (int x = piece.left; x < piece.left + piece.width; ++x)
                if (before.own[y * was.cx + x] &&
                    before.pixels[y * was.cx + x] != now.pixels[y * is.cx + x + piece.dx])
                    ++differing;
    return differing;
}

std::string Described(HWND control)
{
    std::string text = Text(control);
    return ClassName(control) + " " + std::to_string(GetDlgCtrlID(control)) +
           (text.size() < 20 ? " \"" + text + "\"" : "");
}

// Polls until every control shows what it showed before, wherever it is
// now; otherwise says which do not.
testing::AssertionResult DrawnAsBefore(HWND dialog, const std::vector<Picture>& before)
{
    std::vector<std::string> wrong;
    if (WaitUntil(kWaitMs, [&] {
            wrong.clear();
            std::vector<Picture> now = Pictures(dialog);
            if (now.size() != before.size()) {
                wrong.push_back("other controls");
                return false;
            }
            for (std::size_t i = 0; i < now.size(); ++i) {
                // A marquee moves by itself: no two pictures of it agree.
                if (MovesByItself(now[i].control))
                    continue;
                int differing = DifferingPixels(before[i], now[i]);
                if (differing != 0)
                    wrong.push_back(Described(now[i].control) + ": " +
                                    std::to_string(differing) + " pixels differ");
            }
            return wrong.empty();
        }))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "not drawn as before the change: "
                                       << testing::PrintToString(wrong);
}

// The ways the window changes its size; each waits until the window has
// its new size and the controls their places in it.
testing::AssertionResult Maximised(HWND dialog, const std::vector<Place>& designed, SIZE client)
{
    return Maximise(dialog, designed, client, false);
}

testing::AssertionResult Restored(HWND dialog, const std::vector<Place>& designed, SIZE client)
{
    testing::AssertionResult maximised = Maximise(dialog, designed, client, false);
    return maximised ? Restore(dialog, designed, client, false) : maximised;
}

testing::AssertionResult ResizeFromOutside(HWND dialog, const std::vector<Place>& designed,
                                           SIZE client)
{
    SIZE frame = FrameSize(dialog);
    if (!ResizeWindow(dialog, frame.cx + 110, frame.cy + 150))
        return testing::AssertionFailure() << "not resized";
    return SettlesGrown(dialog, designed, client, false);
}

// As a drag of the frame's corner does: the window manager gives the
// window a new size at each step of the pointer.
testing::AssertionResult DragTheFrame(HWND dialog, const std::vector<Place>& designed,
                                      SIZE client)
{
    SIZE frame = FrameSize(dialog);
    for (int step = 1; step <= 10; ++step)
        if (!ResizeWindow(dialog, frame.cx + 12 * step, frame.cy + 9 * step))
            return testing::AssertionFailure() << "not resized at step " << step;
    return SettlesGrown(dialog, designed, client, false);
}

// A real drag of the frame's corner, which the window manager runs on X's
// own pointer button: Alt and the right button under openbox, from where
// the first move took the pointer. From the screen's corner, so that the
// window stays on the screen at 144 DPI too.
testing::AssertionResult DragTheFrameOnTheXSide(HWND dialog, const std::vector<Place>& designed,
                                                SIZE client)
{
    SetWindowPos(dialog, nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS);
    if (!WaitUntil(kWaitMs, [&] {
            RECT frame;
            GetWindowRect(dialog, &frame);
            return frame.left == 0 && frame.top == 0;
        }))
        return testing::AssertionFailure() << "not moved to the screen's corner";
    SIZE frame = FrameSize(dialog);
    if (!ResizeFromTheXSide(dialog, "mousemove $((X + WIDTH * 3 / 4)) $((Y + HEIGHT * 3 / 4)) "
                                    "keydown alt mousedown 3 sleep 0.2 mousemove_relative 10 10 "
                                    "sleep 0.1 mousemove_relative 10 30 sleep 0.1 "
                                    "mousemove_relative 10 30 sleep 0.1 mousemove_relative 10 20 "
                                    "sleep 0.2 mouseup 3 keyup alt"))
        return testing::AssertionFailure() << "xdotool did not run to its end";
    SIZE now = frame;
    if (!WaitUntil(kWaitMs, [&] {
            now = FrameSize(dialog);
            return now.cx == frame.cx + 40 && now.cy == frame.cy + 90;
        }))
        return testing::AssertionFailure() << "dragged to " << now.cx << " by " << now.cy
                                           << " from " << frame.cx << " by " << frame.cy;
    return SettlesGrown(dialog, designed, client, false);
}

using Resize = testing::AssertionResult (*)(HWND, const std::vector<Place>&, SIZE);

// What the progress bar shows meanwhile, set from here as the program will
// set it. The Type list widens into the bar's old place, where nothing of
// the bar may stay, and the bar is compared too: while a marquee moves, its
// frame only.
enum class Bar {
    Empty,
    AtAPosition,  // as during a queue
    Marquee,      // as during a single run
};

bool ShowOnTheBar(HWND bar, Bar shows)
{
    DWORD_PTR answer = 0;
    switch (shows) {
    case Bar::Empty:
        return true;
    case Bar::AtAPosition:
        return SendMessageTimeoutA(bar, PBM_SETPOS, 60, 0, SMTO_ABORTIFHUNG, kWaitMs, &answer);
    case Bar::Marquee:
        SetWindowLongA(bar, GWL_STYLE, GetWindowLongA(bar, GWL_STYLE) | PBS_MARQUEE);
        return IsMarquee(bar) &&
               SendMessageTimeoutA(bar, PBM_SETMARQUEE, TRUE, 30, SMTO_ABORTIFHUNG, kWaitMs,
                                   &answer);
    }
    return false;
}

struct DrawnCase {
    const char* name;
    Resize resize;
    bool running;  // a conversion runs meanwhile
    Bar bar;
};

void PrintTo(const DrawnCase& row, std::ostream* out)
{
    *out << row.name;
}

class WindowFitDrawn : public MainWindow, public testing::WithParamInterface<DrawnCase> {};

}  // namespace

TEST_P(WindowFitDrawn, EveryControlDrawnWholeInItsNewPlace)
{
    const DrawnCase& c = GetParam();
    ConverterSignal printed("drawn");
    if (c.running) {
        Fill("--text=printed " + printed.Action() + " --sleep=30000", "out.cdt");
        PostCommand(dialog, IDC_GO);
        ASSERT_TRUE(printed.WaitSet(kWaitMs)) << "the converter did not start";
        ASSERT_TRUE(WaitUntil(kWaitMs, [&] {
            std::string log = Text(Item(IDC_LOG));
            return log.size() > 9 && log.compare(log.size() - 9, 9, "\n printed") == 0;
        })) << "the pane did not show the output";
    }
    ASSERT_TRUE(ShowOnTheBar(Item(IDC_PROGRESS), c.bar)) << "the bar did not take it";
    std::vector<Place> designed = SettledPlaces(dialog, false);
    SIZE client = ClientAreaSize(dialog);
    std::vector<Picture> before = SettledPictures(dialog);

    ASSERT_TRUE(c.resize(dialog, designed, client));
    EXPECT_TRUE(DrawnAsBefore(dialog, before));
}

INSTANTIATE_TEST_SUITE_P(
    Resizes, WindowFitDrawn,
    testing::Values(DrawnCase{"Maximised", Maximised, false, Bar::Empty},
                    DrawnCase{"Restored", Restored, false, Bar::Empty},
                    DrawnCase{"FromOutside", ResizeFromOutside, false, Bar::Empty},
                    DrawnCase{"FrameDragged", DragTheFrame, false, Bar::Empty},
                    DrawnCase{"FrameDraggedOnTheXSide", DragTheFrameOnTheXSide, false, Bar::Empty},
                    DrawnCase{"MaximisedDuringARun", Maximised, true, Bar::Empty},
                    DrawnCase{"RestoredDuringARun", Restored, true, Bar::Empty},
                    DrawnCase{"FromOutsideDuringARun", ResizeFromOutside, true, Bar::Empty},
                    DrawnCase{"FrameDraggedDuringARun", DragTheFrame, true, Bar::Empty},
                    DrawnCase{"FrameDraggedOnTheXSideDuringARun", DragTheFrameOnTheXSide, true,
                              Bar::Empty},
                    DrawnCase{"MaximisedBarAtAPosition", Maximised, true, Bar::AtAPosition},
                    DrawnCase{"RestoredBarAtAPosition", Restored, true, Bar::AtAPosition},
                    DrawnCase{"FromOutsideBarAtAPosition", ResizeFromOutside, true,
                              Bar::AtAPosition},
                    DrawnCase{"FrameDraggedBarAtAPosition", DragTheFrame, true, Bar::AtAPosition},
                    DrawnCase{"FromOutsideBarMarquee", ResizeFromOutside, true, Bar::Marquee},
                    DrawnCase{"FrameDraggedBarMarquee", DragTheFrame, true, Bar::Marquee},
                    DrawnCase{"FrameDraggedOnTheXSideBarMarquee", DragTheFrameOnTheXSide, true,
                              Bar::Marquee}),
    RowName());
