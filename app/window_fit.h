#pragma once

#include <windows.h>

// The window fits the screen: as it grows, the fields and the Type list
// widen, the buttons keep to the right edge and the log pane takes the rest
// of the width and all the height. It never gets smaller than the template
// lays it out, which is also its layout at that size, whatever the DPI.

// Once the template's controls are in place (WM_INITDIALOG): their places,
// the client area and the frame as designed.
void RememberDesignedLayout(HWND dialog);

// WM_SIZE: the controls' places for a client area of this size.
void FitControlsToClient(HWND dialog, int width, int height);

// WM_GETMINMAXINFO: the designed frame is the smallest one.
void KeepDesignedMinimum(MINMAXINFO& limits);
