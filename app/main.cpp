#include <windows.h>

#include "app/main_dialog.h"
#include "app/resource.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    // The program takes no options: the command line and show state go unused.
    // The dialog is made by the Unicode call, so that its fields keep every
    // character typed or pasted into them: an edit made by the ANSI call may
    // keep its text in the ANSI code page, where "Ł" is already "L" and Go
    // could no longer tell. Everything else talks to it in ANSI.
    return static_cast<int>(
        DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_MAIN), nullptr, MainDialogProc, 0));
}
