#include <windows.h>
#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include "app/dialog/main_dialog.h"
#include "app/open/open_from_shell.h"
#include "app/window/resource.h"
#include "app/open/start_arguments.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    // The names on the command line in UTF-16: in the ANSI form a character
    // the code page lacks would already be a look-alike, and the name could
    // not be refused. The dialog takes them once it shows; they live until
    // it has closed.
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    StartArguments named =
        arguments ? ReadStartArguments(count, arguments, IsFolder) : StartArguments();

    // The progress bar's and the list's classes, and the apartment the
    // folder picker and the taskbar button's progress need.
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_PROGRESS_CLASS | ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    // The dialog is made by the Unicode call, so that its fields keep every
    // character typed or pasted into them: an edit made by the ANSI call may
    // keep its text in the ANSI code page, where "Ł" is already "L" and Go
    // could no longer tell. Everything else talks to it in ANSI.
    INT_PTR result = DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_MAIN), nullptr,
                                     MainDialogProc, reinterpret_cast<LPARAM>(&named));
    if (SUCCEEDED(com))
        CoUninitialize();
    LocalFree(arguments);
    return static_cast<int>(result);
}
