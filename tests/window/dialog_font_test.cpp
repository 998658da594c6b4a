// The main dialog as the program's own template makes it, built in this
// process: a font handle means nothing in another process, so the face the
// dialog got can only be looked at here. Under Wine it comes from the
// prefix's font replacement for "Lucida Console".

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "app/window/resource.h"
#include "exe_folder.h"
#include "window/window_driver.h"

namespace {

INT_PTR CALLBACK LeaveAlone(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}

int TextWidth(HDC dc, const char* text)
{
    SIZE size = {};
    GetTextExtentPoint32A(dc, text, lstrlenA(text), &size);
    return size.cx;
}

}  // namespace

TEST(MainDialogFont, EveryControlShowsTheFixedPitchLucidaConsole)
{
    HMODULE program = LoadLibraryExA((ExeFolder() + "varkeltogui.exe").c_str(), nullptr,
                                     LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(program, nullptr);
    HWND dialog = CreateDialogParamA(program, MAKEINTRESOURCEA(IDD_MAIN), nullptr, LeaveAlone, 0);
    ASSERT_NE(dialog, nullptr);

    auto font = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    for (HWND control : Children(dialog))
        EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)), font)
            << "control " << GetDlgCtrlID(control) << " (" << ClassName(control) << ")";

    HDC dc = GetDC(dialog);
    HGDIOBJ previous = SelectObject(dc, font);
    char face[LF_FACESIZE] = "";
    GetTextFaceA(dc, sizeof face, face);
    TEXTMETRICA metrics = {};
    GetTextMetricsA(dc, &metrics);
    int narrow = TextWidth(dc, "iiii");
    int wide = TextWidth(dc, "WWWW");
    SelectObject(dc, previous);
    ReleaseDC(dialog, dc);
    DestroyWindow(dialog);
    FreeLibrary(program);

    EXPECT_STREQ(face, "Lucida Console");
    // The bit's name says the opposite of its meaning: set means variable pitch.
    EXPECT_EQ(metrics.tmPitchAndFamily & TMPF_FIXED_PITCH, 0) << "a proportional face";
    EXPECT_EQ(narrow, wide) << "\"iiii\" and \"WWWW\" differ in width";
}
