#include "app/request_platform_win32.h"

#include "app/resource.h"
#include "conversion/request_platform.h"
#include "runner/console_runner.h"

namespace {

HWND requestWindow;

}  // namespace

void SetRequestWindow(HWND dialog)
{
    requestWindow = dialog;
}

void ShowRequestNotice(const char* message, NoticeKind kind)
{
    if (kind == NoticeKind::Failure)
        MessageBoxA(requestWindow, message, "Error", MB_OK | MB_ICONWARNING);
    else
        MessageBoxA(requestWindow, message, "Information", MB_OK | MB_ICONINFORMATION);
}

void ReplaceLogText(const char* text)
{
    // Under Wine every text set into the visible pane costs a fixed 20-40 ms
    // of scroll bar drawing, an empty text too; hidden, almost nothing. Hidden
    // without a redraw, the dialog does not erase where the pane was, and the
    // old report stays on screen until the new one is painted over it, once.
    // Unlike ShowWindow, SetWindowPos leaves the focus where it is.
    const UINT inPlace = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW;
    HWND pane = GetDlgItem(requestWindow, IDC_LOG);
    SetWindowPos(pane, nullptr, 0, 0, 0, 0, inPlace | SWP_HIDEWINDOW);
    // Emptied first, the pane frees the old report before it takes the new
    // one instead of holding both at once.
    SetWindowTextA(pane, "");
    SetWindowTextA(pane, text);
    SetWindowPos(pane, nullptr, 0, 0, 0, 0, inPlace | SWP_SHOWWINDOW);
    RedrawWindow(pane, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
}

char* RunConverter(char* commandLine)
{
    // The dialog answers nothing while the converter runs, so nothing would
    // ask for the cursor over it: it keeps the wait cursor until the run ends.
    HCURSOR previous = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    char* output = RunConsoleApp(commandLine, "");
    SetCursor(previous);
    return output;
}

void ReleaseConverterOutput(char* output)
{
    GlobalFree(output);
}

FileStamp StampFile(const char* path)
{
    FileStamp stamp;
    WIN32_FILE_ATTRIBUTE_DATA data;
    // A folder is no tape image, whatever happens inside it.
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return stamp;
    stamp.exists = true;
    stamp.lastWrite = (static_cast<unsigned long long>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                      data.ftLastWriteTime.dwLowDateTime;
    stamp.size = (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return stamp;
}
