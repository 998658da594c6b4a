#pragma once

#include <windows.h>

// The one way the program shows a message box: its notices, with or without
// an owner, and its questions. Only input given while the box is up answers
// it: clicks still queued are dropped, and a key pressed before it showed
// (by its message's time: held, repeating, or still on its way) does nothing
// until it has been released. Returns what MessageBox returns.
int ShowNoticeBox(HWND owner, const char* text, const char* caption, UINT type);
// The same for a text that names the user's files: in UTF-16, so that a name
// the ANSI code page lacks shows as it is.
int ShowNoticeBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type);
