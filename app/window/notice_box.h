#pragma once

#include <windows.h>

#include <string>

// The one way the program shows a message box: its notices, with or without
// an owner, and its questions. Only input given while the box is up answers
// it: clicks still queued are dropped, and a key pressed before it showed
// (by its message's time: held, repeating, or still on its way) does nothing
// until it has been released. Returns what MessageBox returns. The text in
// UTF-16, so that a name of the user's that the ANSI code page lacks shows
// as it is; the caption one of the program's (conversion/user_texts.h).
int ShowNoticeBox(HWND owner, const std::wstring& text, const char* caption, UINT type);
