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
    // Emptied first, the pane frees the old report before it takes the new
    // one instead of holding both at once.
    SetDlgItemTextA(requestWindow, IDC_LOG, "");
    SetDlgItemTextA(requestWindow, IDC_LOG, text);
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
