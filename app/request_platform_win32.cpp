#include "app/request_platform_win32.h"

#include <cstring>
#include <string>

#include "app/modal_guard.h"
#include "app/progress_win32.h"
#include "app/resource.h"
#include "app/run_controls.h"
#include "conversion/conversion_request.h"
#include "conversion/queue_platform.h"
#include "conversion/request_platform.h"
#include "conversion/text_area.h"
#include "conversion/user_texts.h"
#include "conversion/whole_characters.h"
#include "runner/console_runner.h"

namespace {

HWND requestWindow;
bool converterRunning = false;
bool queueRunning = false;
bool quitAfterRun = false;

// How far the pane has got: the bytes of the report it holds, and how many
// of them are the converter's output; once the output's zero byte has come,
// nothing after it is shown, as the report ends there too.
std::size_t paneReportBytes = 0;
std::size_t paneOutputBytes = 0;
bool paneOutputEnded = false;
// Where, in the pane's UTF-16 units, the output shown live starts.
int paneOutputStart = 0;

// A piece of output for the pane, which wants it zero-terminated.
char piece[kCaptureLimit + 1];

// While the converter runs, the destination is looked at this often, so
// that the file that first appears there is known for the run's own before
// anything else can take its place. A timer of the thread's, with an id the
// system gives, that no timer of a window's can take; every message loop on
// the thread, a notice's too, dispatches it.
constexpr UINT kWatchIntervalMs = 100;

void CALLBACK OnWatchTimer(HWND, UINT, UINT_PTR, DWORD)
{
    WatchDestination();
}

// Keys and clicks still queued when a notice shows were meant for what was
// under them before it: the notice must not take them as its answer.
void DropQueuedInput()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
    }
    while (PeekMessageW(&message, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
    }
    while (PeekMessageW(&message, nullptr, WM_NCMOUSEMOVE, WM_NCXBUTTONDBLCLK, PM_REMOVE)) {
    }
}

// Adds `text` behind the pane's text. The pane follows the end unless the
// user has scrolled up to read; their selection stays as it was.
void AppendToPane(const char* text)
{
    HWND pane = GetDlgItem(requestWindow, IDC_LOG);
    SCROLLINFO bar = {};
    bar.cbSize = sizeof bar;
    bar.fMask = SIF_ALL;
    bool atEnd = !GetScrollInfo(pane, SB_VERT, &bar) ||
                 bar.nPos + static_cast<int>(bar.nPage) > bar.nMax;
    LRESULT firstLine = SendMessageA(pane, EM_GETFIRSTVISIBLELINE, 0, 0);
    DWORD selectionStart = 0;
    DWORD selectionEnd = 0;
    SendMessageA(pane, EM_GETSEL, reinterpret_cast<WPARAM>(&selectionStart),
                 reinterpret_cast<LPARAM>(&selectionEnd));

    int end = GetWindowTextLengthW(pane);
    SendMessageA(pane, EM_SETSEL, end, end);
    SendMessageA(pane, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text));

    // Under Wine setting the selection scrolls it into view: the scrolling
    // comes after.
    SendMessageA(pane, EM_SETSEL, selectionStart, selectionEnd);
    if (atEnd) {
        SendMessageA(pane, WM_VSCROLL, SB_BOTTOM, 0);
    } else {
        LRESULT nowFirst = SendMessageA(pane, EM_GETFIRSTVISIBLELINE, 0, 0);
        SendMessageA(pane, EM_LINESCROLL, 0, firstLine - nowFirst);
    }
}

// The file that `path` leads to, opened as the converter would open it: by
// its ANSI name, through symbolic links, never created, whoever else has it
// open. A folder does not open without backup semantics; it is no tape
// image, whatever happens inside it.
HANDLE OpenToDescribe(const char* path, DWORD access = FILE_READ_ATTRIBUTES)
{
    return CreateFileA(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

void CloseIfOpen(HANDLE file)
{
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
}

unsigned long long Wide(DWORD high, DWORD low)
{
    return (static_cast<unsigned long long>(high) << 32) | low;
}

// The open file as it stands, or Other for a folder or a handle that cannot
// be described. Its identity is FILE_ID_INFO's, 128 bits with a 64-bit
// volume serial number, where the system has it (Windows 8 on) and the file
// system gives it: ReFS ids do not fit in the 64 bits of the older call.
FileStamp Describe(HANDLE file)
{
    FileStamp stamp;
    BY_HANDLE_FILE_INFORMATION info;
    if (file == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(file, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        stamp.look = FileLook::Other;
        return stamp;
    }
    stamp.look = FileLook::File;
    stamp.lastWrite = Wide(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime);
    stamp.size = Wide(info.nFileSizeHigh, info.nFileSizeLow);
    FILE_ID_INFO id;
    if (GetFileInformationByHandleEx(file, FileIdInfo, &id, sizeof id)) {
        static_assert(sizeof id.FileId.Identifier == 2 * sizeof stamp.index, "two halves");
        stamp.volume = id.VolumeSerialNumber;
        std::memcpy(&stamp.index, id.FileId.Identifier, sizeof stamp.index);
        std::memcpy(&stamp.indexHigh, id.FileId.Identifier + sizeof stamp.index,
                    sizeof stamp.indexHigh);
    } else {
        stamp.volume = info.dwVolumeSerialNumber;
        stamp.index = Wide(info.nFileIndexHigh, info.nFileIndexLow);
    }
    return stamp;
}

// The name the file system resolves an open file to, through links and
// short names, on its volume's device; false if it gives none.
bool FinalName(HANDLE file, wchar_t (&name)[kLongestFinalName])
{
    DWORD length = GetFinalPathNameByHandleW(file, name, kLongestFinalName,
                                             FILE_NAME_NORMALIZED | VOLUME_NAME_NT);
    return length > 0 && length < kLongestFinalName;
}

// Only these say that nothing is there. Any other failure (access denied,
// a loop of links, a device that does not answer) may hide a file of the
// user's.
FileLook LookAfterFailure(DWORD error)
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? FileLook::Absent
                                                                          : FileLook::Other;
}

}  // namespace

void SetRequestWindow(HWND dialog)
{
    requestWindow = dialog;
}

HWND RequestWindow()
{
    return requestWindow;
}

bool ConverterRunning()
{
    return converterRunning || queueRunning;
}

void ShowQueueRunning(bool running)
{
    queueRunning = running;
    if (running) {
        quitAfterRun = false;
        SetCursor(LoadCursorA(nullptr, IDC_APPSTARTING));
    }
}

void QuitAfterRun()
{
    quitAfterRun = true;
}

bool QuittingAfterRun()
{
    return quitAfterRun;
}

void ShowRequestNotice(const char* message, NoticeKind kind)
{
    ModalUp up;
    DropQueuedInput();
    if (kind == NoticeKind::Failure)
        MessageBoxA(requestWindow, message, kErrorCaption, MB_OK | MB_ICONWARNING);
    else
        MessageBoxA(requestWindow, message, kInformationCaption, MB_OK | MB_ICONINFORMATION);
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
    paneReportBytes = std::strlen(text);
    paneOutputBytes = 0;
    paneOutputEnded = false;
}

void AppendLogText(const char* text)
{
    AppendToPane(text);
    paneReportBytes = std::strlen(text);
    paneOutputBytes = 0;
    paneOutputEnded = false;
    paneOutputStart = GetWindowTextLengthW(GetDlgItem(requestWindow, IDC_LOG));
}

std::size_t LogSectionShown()
{
    return paneReportBytes;
}

void ForgetLiveOutput()
{
    HWND pane = GetDlgItem(requestWindow, IDC_LOG);
    SendMessageW(pane, EM_SETSEL, paneOutputStart, -1);
    SendMessageW(pane, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L""));
    paneReportBytes -= paneOutputBytes;
    paneOutputBytes = 0;
}

void ShowLiveOutput(const char* captured, std::size_t filled, std::size_t most)
{
    if (paneOutputEnded)
        return;
    if (filled - paneOutputBytes > most)
        filled = paneOutputBytes + most;
    const char* from = captured + paneOutputBytes;
    std::size_t length = filled - paneOutputBytes;
    if (const void* zero = std::memchr(from, '\0', length)) {
        length = static_cast<const char*>(zero) - from;
        paneOutputEnded = true;
    } else {
        length = WholeCharacters(from, length, GetACP() == CP_UTF8);
    }
    if (length == 0)
        return;
    piece[0] = '\0';
    AppendText(piece, sizeof piece, from, length);
    AppendToPane(piece);
    paneOutputBytes += length;
    paneReportBytes += length;
}

void FinishLogText(const char* text)
{
    // What the pane holds is the start of `text`: the rest goes behind it.
    if (text[paneReportBytes] != '\0')
        AppendToPane(text + paneReportBytes);
    paneReportBytes = std::strlen(text);
}

void ShowConverterRunning()
{
    // A queue's converters start in the queue's look.
    if (queueRunning)
        return;
    EnterRunLook(requestWindow);
    ShowWorkGoingOn(requestWindow);
    // The window answers while the converter runs: the pointer says that
    // work goes on behind it, and the dialog keeps it so (WM_SETCURSOR).
    SetCursor(LoadCursorA(nullptr, IDC_APPSTARTING));
    converterRunning = true;
}

ConsoleRun RunConverter(char* commandLine)
{
    quitAfterRun = false;
    HCURSOR previous = GetCursor();
    UINT_PTR watch = SetTimer(nullptr, 0, kWatchIntervalMs, OnWatchTimer);
    ConsoleRun run = RunConsoleApp(commandLine, "");
    KillTimer(nullptr, watch);
    converterRunning = false;
    ShowWorkEnded(requestWindow);
    SetCursor(previous);
    return run;
}

void ReleaseConverterOutput(char* output)
{
    GlobalFree(output);
}

FileStamp StampFile(const char* path)
{
    HANDLE file = OpenToDescribe(path);
    if (file == INVALID_HANDLE_VALUE) {
        FileStamp stamp;
        stamp.look = LookAfterFailure(GetLastError());
        return stamp;
    }
    // Whatever opens and cannot be described is no tape image either.
    FileStamp stamp = Describe(file);
    CloseHandle(file);
    return stamp;
}

bool SameFinalName(HANDLE one, HANDLE other)
{
    // 64 KiB each, kept off the stack; needed only where identities tell
    // nothing.
    static wchar_t oneName[kLongestFinalName];
    static wchar_t otherName[kLongestFinalName];
    return FinalName(one, oneName) && FinalName(other, otherName) &&
           CompareStringOrdinal(oneName, -1, otherName, -1, TRUE) == CSTR_EQUAL;
}

bool SameExistingFile(const char* source, const char* destination)
{
    // Both stay open while they are compared: on some file systems a file's
    // index holds only while the file is open.
    HANDLE sourceFile = OpenToDescribe(source);
    HANDLE destinationFile = OpenToDescribe(destination);
    FileStamp sourceStamp = Describe(sourceFile);
    FileStamp destinationStamp = Describe(destinationFile);
    bool same = false;
    if (sourceStamp.look == FileLook::File && destinationStamp.look == FileLook::File) {
        same = IdentityKnown(sourceStamp) && IdentityKnown(destinationStamp)
                   ? SameIdentity(sourceStamp, destinationStamp)
                   : SameFinalName(sourceFile, destinationFile);
    }
    CloseIfOpen(sourceFile);
    CloseIfOpen(destinationFile);
    return same;
}

bool IsLeadByte(char value)
{
    return IsDBCSLeadByteEx(CP_ACP, static_cast<BYTE>(value));
}

// Opened through links, judged and deleted by one handle, so that the file
// judged is the file deleted: DeleteFile would take a link itself on
// Windows, and whatever the name leads to by then.
bool RemoveStampedFile(const char* path, const FileStamp& stamp)
{
    HANDLE file = OpenToDescribe(path, DELETE | FILE_READ_ATTRIBUTES);
    FileStamp now = Describe(file);
    bool same = now.look == FileLook::File && SameIdentity(stamp, now);
    FILE_DISPOSITION_INFO disposition = {TRUE};
    bool removed = same && SetFileInformationByHandle(file, FileDispositionInfo, &disposition,
                                                      sizeof disposition);
    CloseIfOpen(file);
    return removed;
}

bool StopConverter()
{
    bool stopped = StopConsoleApp();
    AwaitStoppedConsoleApps();
    return stopped;
}

void ShowRequestNotice(const wchar_t* message, NoticeKind kind)
{
    bool failure = kind == NoticeKind::Failure;
    const char* caption = failure ? kErrorCaption : kInformationCaption;
    // The captions are ASCII.
    std::wstring wideCaption(caption, caption + lstrlenA(caption));
    ModalUp up;
    DropQueuedInput();
    MessageBoxW(requestWindow, message, wideCaption.c_str(),
                MB_OK | (failure ? MB_ICONWARNING : MB_ICONINFORMATION));
}
