#pragma once

#include <windows.h>

#include "app/window/control_layout.h"

// The window fits the screen: as it grows, the fields and the Type list
// widen, the buttons keep to the right edge and the log pane takes the rest
// of the width and all the height. It never gets smaller than the template
// lays it out, which is also its layout at that size, whatever the DPI.

// Once the template's controls are in place (WM_INITDIALOG): each label
// cut to end where the field beside it begins, then the controls' places,
// the client area and the frame as designed.
void RememberDesignedLayout(HWND dialog);

// WM_SIZE: the controls' places for a client area of this size.
void FitControlsToClient(HWND dialog, int width, int height);

// WM_GETMINMAXINFO: the designed frame is the smallest one.
void KeepDesignedMinimum(MINMAXINFO& limits);

// WM_WINDOWPOSCHANGING: a frame smaller than the designed one, asked for
// from anywhere, the window manager too, is set to the smallest frame on
// the screen as well, once the change has been handled.
void HoldDesignedMinimum(HWND dialog, const WINDOWPOS& asked);

// WM_DPICHANGED: the window moved to a screen of another DPI. The designed
// layout and the smallest frame are made anew from the template's dialog
// units at that DPI, and the window takes the rectangle the system suggests.
void FollowDpi(HWND dialog, int dpi, const RECT& suggested);

// The dialog font's base units at `dpi`, measured as the dialog manager
// measures the template's font; false if the template cannot be read.
bool TemplateBaseUnitsAt(HWND dialog, int dpi, DialogBaseUnits& base);
