#include "app/request_platform_win32.h"

#include "app/resource.h"
#include "conversion/request_platform.h"
#include "runner/console_runner.h"

namespace {

HWND requestWindow;

// The file that `path` leads to, opened as the converter would open it: by
// its ANSI name, through symbolic links, never created, whoever else has it
// open. A folder does not open without backup semantics; it is no tape
// image, whatever happens inside it.
HANDLE OpenToDescribe(const char* path)
{
    return CreateFileA(path, FILE_READ_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool Describe(HANDLE file, BY_HANDLE_FILE_INFORMATION& info)
{
    return file != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file, &info) &&
           !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

void CloseIfOpen(HANDLE file)
{
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
}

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

ConsoleRun RunConverter(char* commandLine)
{
    // The dialog answers nothing while the converter runs, so nothing would
    // ask for the cursor over it: it keeps the wait cursor until the run ends.
    HCURSOR previous = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    ConsoleRun run = RunConsoleApp(commandLine, "");
    SetCursor(previous);
    return run;
}

void ReleaseConverterOutput(char* output)
{
    GlobalFree(output);
}

FileStamp StampFile(const char* path)
{
    FileStamp stamp;
    HANDLE file = OpenToDescribe(path);
    BY_HANDLE_FILE_INFORMATION info;
    bool described = Describe(file, info);
    CloseIfOpen(file);
    if (!described)
        return stamp;
    stamp.exists = true;
    stamp.lastWrite = (static_cast<unsigned long long>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                      info.ftLastWriteTime.dwLowDateTime;
    stamp.size = (static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    return stamp;
}

bool SameExistingFile(const char* source, const char* destination)
{
    // Both stay open while they are compared: on some file systems a file's
    // index holds only while the file is open.
    HANDLE sourceFile = OpenToDescribe(source);
    HANDLE destinationFile = OpenToDescribe(destination);
    BY_HANDLE_FILE_INFORMATION sourceInfo;
    BY_HANDLE_FILE_INFORMATION destinationInfo;
    bool same = Describe(sourceFile, sourceInfo) && Describe(destinationFile, destinationInfo) &&
                sourceInfo.dwVolumeSerialNumber == destinationInfo.dwVolumeSerialNumber &&
                sourceInfo.nFileIndexHigh == destinationInfo.nFileIndexHigh &&
                sourceInfo.nFileIndexLow == destinationInfo.nFileIndexLow;
    CloseIfOpen(sourceFile);
    CloseIfOpen(destinationFile);
    return same;
}

bool IsLeadByte(char value)
{
    return IsDBCSLeadByteEx(CP_ACP, static_cast<BYTE>(value));
}
