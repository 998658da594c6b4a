#pragma once

#include <windows.h>

// The dialog that owns the conversion request's notices and log pane.
void SetRequestWindow(HWND dialog);
