#include "app/request_platform_win32.h"

#include <cstring>
#include <string>

#include "app/notice_box.h"
#include "app/progress_win32.h"
#include "app/resource.h"
#include "app/run_controls.h"
#include "conversion/console_text.h"
#include "conversion/conversion_request.h"
#include "conversion/queue_platform.h"
#include "conversion/request_platform.h"
#include "conversion/user_texts.h"
#include "conversion/whole_characters.h"
#include "runner/console_runner.h"

namespace {

HWND requestWindow;
bool converterRunning = false;
bool queueRunning = false;
bool quitAfterRun = false;
bool converterNotStarted = false;

// How far the pane has got: the bytes of the report before the output, and
// how many bytes of the output it has taken; once the output's zero byte has
// come, nothing after it is shown, as the report ends there too.
std::size_t paneReportBytes = 0;
std::size_t paneOutputBytes = 0;
bool paneOutputEnded = false;

// The output as the pane shows it, each line in its last state, and what of
// it the pane has been given. Only the last line can still change: the pane
// is rewritten from where it starts at most, so its place in the pane is
// kept in the pane's own units, UTF-16 characters.
char paneOutput[kCaptureLimit + 1];
ConsoleText paneText(paneOutput, sizeof paneOutput, false);
std::size_t paneSeenBytes = 0;
std::size_t paneLineBytes = 0;
int paneLineUnits = 0;
// Where the output starts in the pane, in its units.
int paneOutputUnits = 0;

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

// The pane's units that `length` bytes of ANSI text, whole characters, take.
int PaneUnits(const char* text, std::size_t length)
{
    if (length == 0)
        return 0;
    return MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), nullptr, 0);
}

// Puts `text` in place of the pane's text from `at` on. The pane follows the
// end unless the user has scrolled up to read; their selection stays as it
// was.
void ReplacePaneFrom(int at, const char* text)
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

    SendMessageA(pane, EM_SETSEL, at, GetWindowTextLengthW(pane));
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

// Gives the pane what changed in the output's text since it last looked.
void ShowPaneChanges()
{
    std::size_t changed = paneText.ChangedFrom();
    if (changed == paneText.Length())
        return;
    // Output that only adds goes behind the pane's end, which is the
    // output's end while the converter runs: the pane is read-only then.
    HWND pane = GetDlgItem(requestWindow, IDC_LOG);
    int at = changed == paneSeenBytes
                 ? GetWindowTextLengthW(pane)
                 : paneLineUnits + PaneUnits(paneOutput + paneLineBytes, changed - paneLineBytes);
    ReplacePaneFrom(at, paneOutput + changed);
    std::size_t lineStart = paneText.LineStart();
    if (lineStart != paneLineBytes) {
        paneLineUnits = at + PaneUnits(paneOutput + changed, lineStart - changed);
        paneLineBytes = lineStart;
    }
    paneText.MarkSeen();
    paneSeenBytes = paneText.Length();
}

// The pane holds a report of `reportBytes` and no output yet.
void StartPaneOutput(std::size_t reportBytes)
{
    paneReportBytes = reportBytes;
    paneOutputBytes = 0;
    paneOutputEnded = false;
    paneOutput[0] = '\0';
    paneText = ConsoleText(paneOutput, sizeof paneOutput, AnsiIsUtf8());
    paneSeenBytes = 0;
    paneLineBytes = 0;
    paneLineUnits = GetWindowTextLengthW(GetDlgItem(requestWindow, IDC_LOG));
    paneOutputUnits = paneLineUnits;
}

}  // namespace

// The open file as it stands, or Other for a folder or a handle that cannot
// be described. Its identity is FILE_ID_INFO's, 128 bits with a 64-bit
// volume serial number, where the system has it (Windows 8 on) and the file
// system gives it: ReFS ids do not fit in the 64 bits of the older call.
FileStamp DescribeOpenFile(HANDLE file)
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
    // A notice that ends a run shows over a window back at rest, Go reading
    // Go, so that it is read as the end it is.
    LeaveRunLook(requestWindow);
    if (kind == NoticeKind::Failure)
        ShowNoticeBox(requestWindow, message, kErrorCaption, MB_OK | MB_ICONWARNING);
    else
        ShowNoticeBox(requestWindow, message, kInformationCaption, MB_OK | MB_ICONINFORMATION);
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
    StartPaneOutput(std::strlen(text));
}

void AppendLogText(const char* text)
{
    HWND pane = GetDlgItem(requestWindow, IDC_LOG);
    ReplacePaneFrom(GetWindowTextLengthW(pane), text);
    StartPaneOutput(std::strlen(text));
}

std::size_t SettleLogSection()
{
    // Only the output's last line may differ from how the output ends.
    ReplacePaneFrom(paneLineUnits, "");
    std::size_t settled = paneReportBytes + paneLineBytes;
    StartPaneOutput(settled);
    return settled;
}

void ForgetLiveOutput()
{
    ReplacePaneFrom(paneOutputUnits, "");
    StartPaneOutput(paneReportBytes);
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
    }
    paneText.Take(from, length);
    if (paneOutputEnded)
        paneText.End();
    paneOutputBytes += length;
    ShowPaneChanges();
}

void FinishLogText(const char* text)
{
    // The pane holds the report's start, then the output as it came, which
    // may differ from the output's end only in its last line: it is
    // rewritten from the first character that differs.
    const char* output = text + paneReportBytes;
    bool utf8 = AnsiIsUtf8();
    std::size_t same = paneLineBytes;
    while (same < paneSeenBytes && output[same] != '\0') {
        std::size_t next = same + CharacterLength(paneOutput + same, paneSeenBytes - same, utf8);
        if (next == same || std::memcmp(output + same, paneOutput + same, next - same) != 0)
            break;
        same = next;
    }
    if (same < paneSeenBytes || output[same] != '\0') {
        int at = paneLineUnits + PaneUnits(paneOutput + paneLineBytes, same - paneLineBytes);
        ReplacePaneFrom(at, output + same);
    }
    StartPaneOutput(std::strlen(text));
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

void NoteRunnerFailure(RunnerFailure failure)
{
    if (failure == RunnerFailure::NotStarted)
        converterNotStarted = true;
}

bool ConverterNotStarted()
{
    return converterNotStarted;
}

ConsoleRun RunConverter(char* commandLine)
{
    quitAfterRun = false;
    converterNotStarted = false;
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
    FileStamp stamp = DescribeOpenFile(file);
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
    FileStamp sourceStamp = DescribeOpenFile(sourceFile);
    FileStamp destinationStamp = DescribeOpenFile(destinationFile);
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

bool AnsiIsUtf8()
{
    return GetACP() == CP_UTF8;
}

// Opened through links, judged and deleted by one handle, so that the file
// judged is the file deleted: DeleteFile would take a link itself on
// Windows, and whatever the name leads to by then.
bool RemoveStampedFile(const char* path, const FileStamp& stamp)
{
    HANDLE file = OpenToDescribe(path, DELETE | FILE_READ_ATTRIBUTES);
    FileStamp now = DescribeOpenFile(file);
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
    LeaveRunLook(requestWindow);
    ShowNoticeBox(requestWindow, message, wideCaption.c_str(),
                  MB_OK | (failure ? MB_ICONWARNING : MB_ICONINFORMATION));
}
