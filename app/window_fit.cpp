#include "app/window_fit.h"

#include <iterator>

#include "app/control_layout.h"
#include "app/resource.h"

namespace {

struct FittedControl {
    int id;
    Anchor anchor;
    ControlBox designed;
};

// The labels keep their places and are not listed.
FittedControl fittedControls[] = {
    {IDC_GO, Anchor::FollowsRight, {}},
    {IDC_QUIT, Anchor::FollowsRight, {}},
    {IDC_SOURCE, Anchor::Widens, {}},
    {IDC_DEST, Anchor::Widens, {}},
    {IDC_BROWSE_SOURCE, Anchor::FollowsRight, {}},
    {IDC_BROWSE_DEST, Anchor::FollowsRight, {}},
    {IDC_TYPE, Anchor::Widens, {}},
    {IDC_LOG, Anchor::Fills, {}},
    {IDC_PROGRESS, Anchor::FollowsRight, {}},
};

// Zero until the dialog has its controls: WM_SIZE and WM_GETMINMAXINFO come
// before WM_INITDIALOG too.
ClientSize designedClient = {0, 0};
SIZE designedFrame = {0, 0};

ControlBox PlaceInClient(HWND dialog, HWND control)
{
    RECT area;
    GetWindowRect(control, &area);
    // To SetWindowPos a drop-down list is as tall as its opened list, which
    // the template sets; GetWindowRect gives its closed height.
    RECT dropped;
    if (GetDlgCtrlID(control) == IDC_TYPE &&
        SendMessageW(control, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped)))
        area.bottom = dropped.bottom;
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&area), 2);
    return {area.left, area.top, area.right, area.bottom};
}

}  // namespace

void RememberDesignedLayout(HWND dialog)
{
    for (FittedControl& control : fittedControls)
        control.designed = PlaceInClient(dialog, GetDlgItem(dialog, control.id));

    RECT client;
    GetClientRect(dialog, &client);
    designedClient = {client.right, client.bottom};
    RECT frame;
    GetWindowRect(dialog, &frame);
    designedFrame = {frame.right - frame.left, frame.bottom - frame.top};
}

void FitControlsToClient(HWND dialog, int width, int height)
{
    if (designedClient.width == 0)
        return;
    // All moves at once, each control painted once, in its new place.
    HDWP moves = BeginDeferWindowPos(static_cast<int>(std::size(fittedControls)));
    for (const FittedControl& control : fittedControls) {
        if (moves == nullptr)
            return;
        ControlBox box = FitControl(control.designed, control.anchor, designedClient, {width, height});
        moves = DeferWindowPos(moves, GetDlgItem(dialog, control.id), nullptr, box.left, box.top,
                               box.right - box.left, box.bottom - box.top,
                               SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (moves != nullptr)
        EndDeferWindowPos(moves);
}

void KeepDesignedMinimum(MINMAXINFO& limits)
{
    if (designedFrame.cx == 0)
        return;
    limits.ptMinTrackSize.x = designedFrame.cx;
    limits.ptMinTrackSize.y = designedFrame.cy;
}
