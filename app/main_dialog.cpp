#include "app/main_dialog.h"

#include "conversion/app_state.h"
#include "app/ansi_text.h"
#include "app/pickers.h"
#include "app/request_platform_win32.h"
#include "app/resource.h"
#include "conversion/conversion_request.h"
#include "conversion/loader_table.h"
#include "conversion/report.h"

namespace {

AppState appState;

// Set from Go until the request's closing notice is dismissed. The runner's
// notices have no owner, and any notice's message loop would hand the dialog
// a second Go, a Quit, a picker or a close meanwhile: all are ignored.
bool requestRunning = false;

// The program's icon at the sizes the title bar (small) and Alt+Tab and the
// taskbar (big) ask for; the dialog holds them until it is destroyed.
HICON smallIcon = nullptr;
HICON bigIcon = nullptr;

HICON LoadProgramIcon(HWND dialog, int widthMetric, int heightMetric)
{
    auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(dialog, GWLP_HINSTANCE));
    // Not LR_SHARED: a shared icon comes back at the size of its first load.
    return static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_PROGRAM), IMAGE_ICON,
                                         GetSystemMetrics(widthMetric),
                                         GetSystemMetrics(heightMetric), 0));
}

void OnInitDialog(HWND dialog)
{
    SetRequestWindow(dialog);

    smallIcon = LoadProgramIcon(dialog, SM_CXSMICON, SM_CYSMICON);
    bigIcon = LoadProgramIcon(dialog, SM_CXICON, SM_CYICON);
    SendMessageW(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon));
    SendMessageW(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon));

    HWND typeList = GetDlgItem(dialog, IDC_TYPE);
    for (const LoaderEntry& entry : LoaderTable)
        SendMessageA(typeList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.label));
    SendMessageA(typeList, CB_SETCURSEL, appState.loaderIndex, 0);

    SetDlgItemTextA(dialog, IDC_LOG, BuildReportHead());
}

void OnDestroy()
{
    DestroyIcon(smallIcon);
    DestroyIcon(bigIcon);
    smallIcon = nullptr;
    bigIcon = nullptr;
}

// Reads a field once, as the user's text, and converts it once into the
// ANSI form the converter will receive, which says whether it is exact and
// whether it fits. One unit more than a path: a longer text, cut there,
// still needs more than 259 bytes in any code page and shows as too long.
PathField ReadField(HWND dialog, int id)
{
    wchar_t typed[kPathSize + 1];
    GetDlgItemTextW(dialog, id, typed, kPathSize + 1);
    PathField field;
    field.form = ToAnsi(typed, field.text);
    return field;
}

FieldToFix OnGo(HWND dialog)
{
    PathField source = ReadField(dialog, IDC_SOURCE);
    PathField destination = ReadField(dialog, IDC_DEST);
    int selection = static_cast<int>(SendDlgItemMessageA(dialog, IDC_TYPE, CB_GETCURSEL, 0, 0));

    return ConversionRequest(appState, source, destination, selection);
}

int FieldId(FieldToFix field)
{
    return field == FieldToFix::Source ? IDC_SOURCE : IDC_DEST;
}

void RunOneRequest(HWND dialog)
{
    // An ownerless notice, or a click that came meanwhile, may have moved it.
    HWND focus = GetFocus();
    requestRunning = true;
    FieldToFix field = OnGo(dialog);
    requestRunning = false;
    if (field != FieldToFix::None) {
        // The dialog's own focus move selects the field's text as Tab does,
        // so the user's next keys replace it.
        SendMessageW(dialog, WM_NEXTDLGCTL,
                     reinterpret_cast<WPARAM>(GetDlgItem(dialog, FieldId(field))), TRUE);
    } else if (IsWindow(focus)) {
        SetFocus(focus);
    }
}

BOOL OnCommand(HWND dialog, WORD id)
{
    switch (id) {
    case IDC_GO:
        RunOneRequest(dialog);
        return TRUE;
    case IDC_QUIT:
        EndDialog(dialog, 0);
        return TRUE;
    case IDC_BROWSE_SOURCE:
        PickSource(dialog, appState);
        return TRUE;
    case IDC_BROWSE_DEST:
        PickDestination(dialog);
        return TRUE;
    default:
        // Includes IDOK and IDCANCEL: Enter and Esc leave the dialog open.
        return FALSE;
    }
}

}  // namespace

INT_PTR CALLBACK MainDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        OnInitDialog(window);
        return TRUE;
    case WM_COMMAND:
        if (requestRunning)
            return TRUE;
        return OnCommand(window, LOWORD(wParam));
    case WM_CLOSE:
        if (requestRunning)
            return TRUE;
        // The log pane, a multiline edit, posts WM_CLOSE for Esc; Esc must not
        // close the dialog and lose the report. The close box, Alt+F4 and the
        // system menu come with Esc up.
        if (GetKeyState(VK_ESCAPE) < 0)
            return TRUE;
        EndDialog(window, 0);
        return TRUE;
    case WM_DESTROY:
        OnDestroy();
        return FALSE;
    default:
        return FALSE;
    }
}
