#include "app/window/window_fit.h"

#include <iterator>

#include "app/window/resource.h"
#include "conversion/text_area.h"

namespace {

struct FittedControl {
    int id;
    Anchor anchor;
    ControlBox designed;
};

// The labels keep their places and are not listed. Moved in this order:
// those that follow the right edge leave before the others widen into their
// places. Widened over the progress bar before the bar had moved, the Type
// list kept a line of the bar's frame inside its drop-down button (seen at
// 144 DPI, under Wine).
FittedControl fittedControls[] = {
    {IDC_GO, Anchor::FollowsRight, {}},
    {IDC_QUIT, Anchor::FollowsRight, {}},
    {IDC_BROWSE_SOURCE, Anchor::FollowsRight, {}},
    {IDC_BROWSE_DEST, Anchor::FollowsRight, {}},
    {IDC_PROGRESS, Anchor::FollowsRight, {}},
    {IDC_SOURCE, Anchor::Widens, {}},
    {IDC_DEST, Anchor::Widens, {}},
    {IDC_TYPE, Anchor::Widens, {}},
    {IDC_RECORDINGS, Anchor::Widens, {}},
    {IDC_LOG, Anchor::Fills, {}},
};

// Zero until the dialog has its controls: WM_SIZE and WM_GETMINMAXINFO come
// before WM_INITDIALOG too.
ClientSize designedClient = {0, 0};
SIZE designedFrame = {0, 0};

// The main dialog's template as the program's resources hold it, for as
// long as the program runs.
struct DialogTemplate {
    const unsigned char* bytes = nullptr;
    std::size_t size = 0;
};

DialogTemplate MainTemplate(HWND dialog)
{
    auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(dialog, GWLP_HINSTANCE));
    HRSRC found = FindResourceA(instance, MAKEINTRESOURCEA(IDD_MAIN), RT_DIALOG);
    HGLOBAL loaded = found ? LoadResource(instance, found) : nullptr;
    DialogTemplate dialogTemplate;
    if (loaded) {
        dialogTemplate.bytes = static_cast<const unsigned char*>(LockResource(loaded));
        dialogTemplate.size = SizeofResource(instance, found);
    }
    return dialogTemplate;
}

// The designed places and client area from the template's dialog units;
// nothing changes if the template cannot be read.
bool LayOutFromTemplate(HWND dialog, DialogBaseUnits base)
{
    DialogTemplate dialogTemplate = MainTemplate(dialog);
    ClientSize units;
    TemplateFont font;
    if (!dialogTemplate.bytes ||
        !ReadTemplateDialog(dialogTemplate.bytes, dialogTemplate.size, units, font))
        return false;
    ControlBox places[std::size(fittedControls)];
    for (std::size_t i = 0; i < std::size(fittedControls); ++i) {
        ControlBox controlUnits;
        if (!ReadTemplateControl(dialogTemplate.bytes, dialogTemplate.size, fittedControls[i].id,
                                 controlUnits))
            return false;
        places[i] = FromDialogUnits(controlUnits, base);
    }
    for (std::size_t i = 0; i < std::size(fittedControls); ++i)
        fittedControls[i].designed = places[i];
    ControlBox client = FromDialogUnits({0, 0, units.width, units.height}, base);
    designedClient = {client.right, client.bottom};
    return true;
}

// The smallest frame: the designed client area with the frame the window
// has now around it.
void FrameTheDesignedClient(HWND dialog)
{
    RECT frame;
    RECT client;
    GetWindowRect(dialog, &frame);
    GetClientRect(dialog, &client);
    designedFrame = {designedClient.width + (frame.right - frame.left) - client.right,
                     designedClient.height + (frame.bottom - frame.top) - client.bottom};
}

RECT PlaceInDialog(HWND dialog, HWND control)
{
    RECT place;
    GetWindowRect(control, &place);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
    return place;
}

// The template's labels reach under the fields beside them, and whichever
// is drawn last shows there: the label's grey over the field's border and
// the Type list's text. Each label ends where the control beside it
// begins; what it shows stays the same, the colon was always under the
// field.
void EndLabelsAtTheirFields(HWND dialog)
{
    for (HWND label = GetWindow(dialog, GW_CHILD); label; label = GetWindow(label, GW_HWNDNEXT)) {
        wchar_t className[8] = {};
        GetClassNameW(label, className, static_cast<int>(std::size(className)));
        if (lstrcmpiW(className, L"Static") != 0)
            continue;
        RECT place = PlaceInDialog(dialog, label);
        LONG end = place.right;
        for (HWND other = GetWindow(dialog, GW_CHILD); other; other = GetWindow(other, GW_HWNDNEXT)) {
            RECT beside = PlaceInDialog(dialog, other);
            RECT common;
            if (other != label && beside.left > place.left && IntersectRect(&common, &place, &beside))
                end = beside.left < end ? beside.left : end;
        }
        if (end != place.right)
            SetWindowPos(label, nullptr, 0, 0, end - place.left, place.bottom - place.top,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// Under Wine the window manager is never told the smallest frame: it lets
// the frame be dragged smaller, Wine's default handling of
// WM_WINDOWPOSCHANGING holds the window at the smallest frame, and the X
// window keeps the smaller size, cutting off Go and Quit. Set once the
// resize has been handled, the frame the window already has is passed on
// to the X window.
constexpr UINT_PTR kSmallestFrameTimer = 1;

void CALLBACK TakeTheFrameAgain(HWND dialog, UINT, UINT_PTR timer, DWORD)
{
    KillTimer(dialog, timer);
    if (designedFrame.cx == 0 || IsIconic(dialog))
        return;
    RECT frame;
    GetWindowRect(dialog, &frame);
    LONG width = frame.right - frame.left;
    LONG height = frame.bottom - frame.top;
    SetWindowPos(dialog, nullptr, 0, 0, width < designedFrame.cx ? designedFrame.cx : width,
                 height < designedFrame.cy ? designedFrame.cy : height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

void RememberDesignedLayout(HWND dialog)
{
    EndLabelsAtTheirFields(dialog);
    // The units the dialog manager laid the template out with.
    RECT baseUnits = {0, 0, 4, 8};
    MapDialogRect(dialog, &baseUnits);
    if (LayOutFromTemplate(dialog, {baseUnits.right, baseUnits.bottom}))
        FrameTheDesignedClient(dialog);
}

void FitControlsToClient(HWND dialog, int width, int height)
{
    if (designedClient.width == 0)
        return;
    // All moves at once, each control painted once, in its new place. A
    // moved control's old picture may be copied along: under Wine with a
    // window manager that left the buttons blank or half drawn until the
    // dialog clipped its children (WS_CLIPCHILDREN, which the pixel rows
    // pin); since then a copy never carries stale pixels, as the system
    // marks what was not validly on screen, and each control that changes
    // size repaints all of itself.
    HDWP moves = BeginDeferWindowPos(static_cast<int>(std::size(fittedControls)));
    for (const FittedControl& control : fittedControls) {
        if (moves == nullptr)
            return;
        ControlBox box = FitControl(control.designed, control.anchor, designedClient, {width, height});
        moves = DeferWindowPos(moves, GetDlgItem(dialog, control.id), nullptr, box.left, box.top,
                               box.right - box.left, box.bottom - box.top,
                               SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (moves == nullptr)
        return;
    EndDeferWindowPos(moves);
    // The list's column header, a child of its own, keeps the old picture
    // of its right end unless drawn anew with it.
    RedrawWindow(GetDlgItem(dialog, IDC_RECORDINGS), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void KeepDesignedMinimum(MINMAXINFO& limits)
{
    if (designedFrame.cx == 0)
        return;
    limits.ptMinTrackSize.x = designedFrame.cx;
    limits.ptMinTrackSize.y = designedFrame.cy;
}

void HoldDesignedMinimum(HWND dialog, const WINDOWPOS& asked)
{
    if (designedFrame.cx == 0 || (asked.flags & SWP_NOSIZE) || IsIconic(dialog))
        return;
    if (asked.cx < designedFrame.cx || asked.cy < designedFrame.cy)
        SetTimer(dialog, kSmallestFrameTimer, USER_TIMER_MINIMUM, TakeTheFrameAgain);
}

bool TemplateBaseUnitsAt(HWND dialog, int dpi, DialogBaseUnits& base)
{
    DialogTemplate dialogTemplate = MainTemplate(dialog);
    ClientSize units;
    TemplateFont font;
    if (!dialogTemplate.bytes ||
        !ReadTemplateDialog(dialogTemplate.bytes, dialogTemplate.size, units, font) ||
        font.pointSize == 0)
        return false;

    LOGFONTW look = {};
    look.lfHeight = -MulDiv(font.pointSize, dpi, 72);
    look.lfWeight = font.weight;
    look.lfItalic = font.italic;
    look.lfCharSet = static_cast<BYTE>(font.charset);
    AppendText(look.lfFaceName,
               reinterpret_cast<const wchar_t*>(dialogTemplate.bytes + font.faceAt));
    HFONT made = CreateFontIndirectW(&look);
    if (!made)
        return false;

    // The dialog manager's measure: the average width of the 52 letters,
    // rounded, and the font's height.
    static const wchar_t kLetters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    HDC screen = GetDC(dialog);
    HGDIOBJ previous = SelectObject(screen, made);
    TEXTMETRICW metrics;
    SIZE letters;
    bool measured = GetTextMetricsW(screen, &metrics) &&
                    GetTextExtentPoint32W(screen, kLetters, 52, &letters);
    SelectObject(screen, previous);
    ReleaseDC(dialog, screen);
    DeleteObject(made);
    if (measured)
        base = {(letters.cx / 26 + 1) / 2, metrics.tmHeight};
    return measured;
}

void FollowDpi(HWND dialog, int dpi, const RECT& suggested)
{
    DialogBaseUnits base;
    bool laidOut = TemplateBaseUnitsAt(dialog, dpi, base) && LayOutFromTemplate(dialog, base);
    // No smallest frame while the window takes its new size: the old one,
    // in the old DPI's pixels, would hold it too large on a lower DPI.
    if (laidOut)
        designedFrame = {0, 0};
    SetWindowPos(dialog, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    if (!laidOut)
        return;
    FrameTheDesignedClient(dialog);
    // The suggestion scales the frame by the ratio of the DPIs, the font does
    // not quite: never smaller than the new designed frame.
    RECT frame;
    GetWindowRect(dialog, &frame);
    int width = frame.right - frame.left;
    int height = frame.bottom - frame.top;
    if (width < designedFrame.cx || height < designedFrame.cy)
        SetWindowPos(dialog, nullptr, 0, 0, width < designedFrame.cx ? designedFrame.cx : width,
                     height < designedFrame.cy ? designedFrame.cy : height,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}
