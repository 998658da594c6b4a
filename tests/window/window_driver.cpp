/*
 * Drives another process's windows from outside, for tests: it starts the program in a job, finds
 * its dialogs by polling the top-level windows, then reads and operates their controls. Reads go
 * through two timed senders, one ANSI and one UTF-16, so a program that stops answering costs a
 * bounded wait instead of a hang. Actions that may open or close a modal dialog are mostly posted,
 * and the caller then waits for the effect; keyboard and mouse input is injected for the window in
 * front. Messages whose pointer Windows does not carry across processes get their data placed in
 * the program's memory first. StartProgram fills the Program that the other calls use, and
 * EndProgram releases its handles.
 */
#include "window/window_driver.h"

#include <commctrl.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "window/program_folder.h"

namespace {

constexpr int kFileNameBox = 1148;  // the file dialogs' name field, a ComboBoxEx32
constexpr int kFileTypeList = 1136;
constexpr int kNoticeText = 0xFFFF;
constexpr int kNoticeIcon = 1088;    // Wine's message box icon static

// Returns whether the window answered in time, not what it answered: an answer of 0 is valid and
// goes to `result`. On a timeout `result` keeps the caller's value, so callers preset it to what
// failure should read as.
bool Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result = nullptr)
{
    DWORD_PTR answer = 0;
    // SMTO_ABORTIFHUNG gives up early on a window the system already counts as hung; otherwise the
    // wait ends after kWaitMs.
    if (!SendMessageTimeoutA(window, message, wParam, lParam, SMTO_ABORTIFHUNG, kWaitMs, &answer))
        return false;
    if (result)
        *result = static_cast<LRESULT>(answer);
    return true;
}

// The UTF-16 twin of Send. Text sent or fetched this way is not squeezed through the ANSI code
// page, so characters outside that page survive.
bool SendW(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result = nullptr)
{
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, kWaitMs, &answer))
        return false;
    if (result)
        *result = static_cast<LRESULT>(answer);
    return true;
}

// Gathers candidates instead of stopping at the first, so FindDialog can run its test after the
// enumeration. "#32770" is the system's dialog class, which message boxes and the common dialogs
// share with the program's own dialogs.
BOOL CALLBACK CollectDialog(HWND window, LPARAM lParam)
{
    auto* search = reinterpret_cast<std::pair<DWORD, std::vector<HWND>>*>(lParam);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    if (processId == search->first && IsWindowVisible(window) && ClassName(window) == "#32770")
        search->second.push_back(window);
    return TRUE;
}

// The first of the program's visible top-level dialogs (its own, message
// boxes, file dialogs) that `matches`.
template <typename Matches>
HWND FindDialog(const Program& program, Matches matches)
{
    std::pair<DWORD, std::vector<HWND>> search(program.processId, {});
    EnumWindows(CollectDialog, reinterpret_cast<LPARAM>(&search));
    for (HWND window : search.second)
        if (matches(window))
            return window;
    return nullptr;
}

// Read from the window manager's copy, without a message that a busy
// program would leave unanswered.
std::string Caption(HWND window)
{
    char caption[512] = "";
    GetWindowTextA(window, caption, sizeof caption);
    return caption;
}

// A message box: its text static and an OK or a Yes button, and no file
// name field. The main dialog has neither button; the file dialogs have the
// name field.
bool IsNotice(HWND window)
{
    return GetDlgItem(window, kNoticeText) &&
           (GetDlgItem(window, IDOK) || GetDlgItem(window, IDYES)) &&
           !GetDlgItem(window, kFileNameBox);
}

// Returning FALSE ends the enumeration, so the first Edit met is the one kept; without a match the
// caller's null stays.
BOOL CALLBACK FindEdit(HWND window, LPARAM lParam)
{
    if (ClassName(window) != "Edit")
        return TRUE;
    *reinterpret_cast<HWND*>(lParam) = window;
    return FALSE;
}

BOOL CALLBACK FindFileList(HWND window, LPARAM lParam)
{
    if (ClassName(window) != "SysListView32")
        return TRUE;
    *reinterpret_cast<HWND*>(lParam) = window;
    return FALSE;
}

// Hidden lists are passed over, because a closed combo box keeps its list window and one thread
// may own several combo boxes.
BOOL CALLBACK FindOpenedList(HWND window, LPARAM lParam)
{
    if (ClassName(window) != "ComboLBox" || !IsWindowVisible(window))
        return TRUE;
    *reinterpret_cast<HWND*>(lParam) = window;
    return FALSE;
}

HWND FileNameEdit(HWND fileDialog)
{
    HWND edit = nullptr;
    HWND nameBox = GetDlgItem(fileDialog, kFileNameBox);
    EnumChildWindows(nameBox, FindEdit, reinterpret_cast<LPARAM>(&edit));
    return edit;
}

// 32-bit pixels of a width by height stretch of `source`, top row first.
std::vector<std::uint32_t> Pixels(HDC source, int x, int y, int width, int height)
{
    BITMAPINFO format = {};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = width;
    // A negative height makes the bitmap top-down; with a positive one the first row in memory
    // would be the bottom one. At 32 bits a pixel the rows need no padding, so pixel (x, y) is at
    // y * width + x.
    format.bmiHeader.biHeight = -height;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;

    void* bits = nullptr;
    HDC memory = CreateCompatibleDC(source);
    HBITMAP bitmap = CreateDIBSection(memory, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap) {
        DeleteDC(memory);
        return {};
    }
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, source, x, y, SRCCOPY);
    // GDI may batch the copy, so it has to be flushed before the bitmap's memory is read directly.
    GdiFlush();
    const auto* first = static_cast<const std::uint32_t*>(bits);
    // Copied out here because `bits` belongs to the bitmap and is gone once that is deleted.
    std::vector<std::uint32_t> pixels(first, first + width * height);
    // A bitmap cannot be deleted properly while it is selected into a device context, so the old
    // one goes back first.
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    return pixels;
}

// Sums the distance of the three colour channels and ignores the top byte. 0x00102030 against
// 0x00112F30 gives 1 + 15 + 0 = 16. `b` must be at least as long as `a`, which MatchingIcon checks
// before the call.
long Difference(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b)
{
    long sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        for (int shift = 0; shift < 24; shift += 8)
            sum += std::abs(static_cast<int>((a[i] >> shift) & 0xFF) -
                            static_cast<int>((b[i] >> shift) & 0xFF));
    return sum;
}

// The system icon `name` drawn on `background`, as a message box shows it.
std::vector<std::uint32_t> DrawnIcon(LPCSTR name, std::uint32_t background, int width, int height)
{
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    // Pixels come as 0x00RRGGBB, a COLORREF wants 0x00BBGGRR.
    COLORREF colour = RGB((background >> 16) & 0xFF, (background >> 8) & 0xFF, background & 0xFF);
    HBRUSH brush = CreateSolidBrush(colour);
    RECT all = {0, 0, width, height};
    FillRect(memory, &all, brush);
    DeleteObject(brush);
    if (name)
        DrawIconEx(memory, 0, 0, LoadIconA(nullptr, name), 0, 0, 0, nullptr, DI_NORMAL);
    std::vector<std::uint32_t> pixels = Pixels(memory, 0, 0, width, height);
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
}

// The icon the screen shows, drawn exactly as we draw it; nothing while the
// box has not been painted yet (the plain background matches then) or while
// something else covers the spot.
NoticeIcon MatchingIcon(HWND iconStatic)
{
    RECT area;
    GetWindowRect(iconStatic, &area);
    int width = area.right - area.left;
    int height = area.bottom - area.top;
    // An area without pixels has no first pixel to take the background from, so it is turned away
    // before anything is drawn.
    if (width <= 0 || height <= 0)
        return NoticeIcon::None;

    HDC screen = GetDC(nullptr);
    std::vector<std::uint32_t> shown = Pixels(screen, area.left, area.top, width, height);
    ReleaseDC(nullptr, screen);
    if (shown.empty())
        return NoticeIcon::None;

    struct Candidate {
        NoticeIcon icon;
        LPCSTR name;
    };
    const Candidate candidates[] = {
        {NoticeIcon::Information, IDI_INFORMATION},
        {NoticeIcon::Warning, IDI_WARNING},
        {NoticeIcon::Error, IDI_ERROR},
        {NoticeIcon::Question, IDI_QUESTION},
    };
    // The same icon drawn the same way differs by nothing; the closest two
    // system icons differ by about 5 per colour channel on average.
    const long tolerance = 1L * width * height * 3;
    for (const Candidate& candidate : candidates) {
        // The top left pixel is taken as the background, so an icon must leave that corner
        // uncovered for the comparison to hold.
        std::vector<std::uint32_t> drawn = DrawnIcon(candidate.name, shown[0], width, height);
        if (drawn.size() == shown.size() && Difference(shown, drawn) <= tolerance)
            return candidate.icon;
    }
    return NoticeIcon::None;
}

// Polls MatchingIcon until it recognises an icon, as the box may exist before it is painted. A
// missing or hidden icon static returns at once.
NoticeIcon ShownIcon(HWND box)
{
    HWND iconStatic = GetDlgItem(box, kNoticeIcon);
    if (!iconStatic || !IsWindowVisible(iconStatic))
        return NoticeIcon::None;
    // A box without an icon costs this wait in full; a loaded machine can
    // take over 2 s to paint a box.
    NoticeIcon icon = NoticeIcon::None;
    WaitUntil(5000, [&] { return (icon = MatchingIcon(iconStatic)) != NoticeIcon::None; });
    return icon;
}

// Builds the lParam of a key message: repeat count 1 in the low word, the scan code from bit 16,
// bit 29 for Alt held, and bits 30 and 31 for a key that was down and is now going up. With scan
// code 0x22 a plain press is 0x00220001, a press with Alt 0x20220001 and its release 0xE0220001.
LPARAM KeyData(UINT virtualKey, bool released, bool altDown)
{
    LPARAM data = 1 | (static_cast<LPARAM>(MapVirtualKeyA(virtualKey, MAPVK_VK_TO_VSC)) << 16);
    if (altDown)
        data |= 1 << 29;
    if (released)
        data |= (1u << 30) | (1u << 31);
    return data;
}

}  // namespace

// On success `program` owns the process and job handles until EndProgram closes them; if the
// process cannot be created, `program` is left as it was.
bool StartProgram(const std::string& exePath, const std::string& folder, Program& program,
                  const std::wstring& arguments)
{
    // The quotes keep a path with spaces together as the program's first argument.
    std::wstring commandLine = L"\"" + Widened(exePath) + L"\"";
    if (!arguments.empty())
        commandLine += L" " + arguments;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    // Suspended until it is in the job, so nothing it starts escapes the job.
    if (!CreateProcessW(Widened(exePath).c_str(), &commandLine[0], nullptr, nullptr, FALSE,
                        CREATE_SUSPENDED, nullptr, Widened(folder).c_str(), &startup, &started))
        return false;

    program.job = CreateJobObjectA(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    // With this limit the job's processes end when its last handle closes, so they do not outlive
    // a test process that dies before EndProgram.
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(program.job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    AssignProcessToJobObject(program.job, started.hProcess);

    ResumeThread(started.hThread);
    CloseHandle(started.hThread);
    program.process = started.hProcess;
    program.processId = started.dwProcessId;
    return true;
}

// Adds up kernel and user time over the threads alive at the moment of the snapshot. Time of
// threads that have already ended is not in it, so the total can fall between two calls.
double CpuTimeMs(DWORD processId)
{
    double total = 0;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        // A thread snapshot covers the whole system whatever process id it is given, so the
        // threads of other processes are filtered out here.
        if (entry.th32OwnerProcessID != processId)
            continue;
        // A thread may end between the snapshot and this call; it then cannot be opened and is
        // skipped.
        if (HANDLE thread = OpenThread(THREAD_QUERY_INFORMATION, FALSE, entry.th32ThreadID)) {
            FILETIME created, ended, kernel, user;
            if (GetThreadTimes(thread, &created, &ended, &kernel, &user)) {
                for (const FILETIME& time : {kernel, user})
                    total += (static_cast<double>(time.dwHighDateTime) * 4294967296.0 +
                              time.dwLowDateTime) / 10000.0;
            }
            CloseHandle(thread);
        }
    }
    CloseHandle(snapshot);
    return total;
}

// No value means the process was still running when the time ran out; a timeout of 0 just asks.
// The process handle stays open, so this can be called again.
std::optional<DWORD> WaitForExit(const Program& program, DWORD timeoutMs)
{
    if (WaitForSingleObject(program.process, timeoutMs) != WAIT_OBJECT_0)
        return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(program.process, &code);
    return code;
}

// Ends the whole job, so processes the program started go too. Handles are set to null once
// closed, which makes a second call do nothing.
void EndProgram(Program& program)
{
    if (program.job) {
        TerminateJobObject(program.job, 1);
        CloseHandle(program.job);
        program.job = nullptr;
    }
    if (program.process) {
        if (WaitForSingleObject(program.process, 0) != WAIT_OBJECT_0)
            TerminateProcess(program.process, 1);
        // Termination is only requested by the calls above and completes later, so the process is
        // given time to be gone before the handle is closed.
        WaitForSingleObject(program.process, kWaitMs);
        CloseHandle(program.process);
        program.process = nullptr;
    }
}

// The caption must match in full. Windows are enumerated afresh on each poll, so a dialog that
// appears late is still found; null means none did in time.
HWND WaitForDialog(const Program& program, const std::string& caption, DWORD timeoutMs)
{
    HWND found = nullptr;
    WaitUntil(timeoutMs, [&] {
        found = FindDialog(program, [&](HWND window) { return Caption(window) == caption; });
        return found != nullptr;
    });
    return found;
}

bool WaitUntilGone(HWND window, DWORD timeoutMs)
{
    // Destroyed, not just hidden: a modal box is hidden before its loop ends,
    // and until then the program may still answer from inside that loop.
    return WaitUntil(timeoutMs, [&] { return !IsWindow(window); });
}

HWND Control(HWND dialog, int id)
{
    return GetDlgItem(dialog, id);
}

// Only direct children, in Z order from the top; controls nested inside other controls, such as
// the Edit in a file name box, are not listed.
std::vector<HWND> Children(HWND dialog)
{
    std::vector<HWND> children;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    return children;
}

std::string ClassName(HWND window)
{
    char name[256] = "";
    GetClassNameA(window, name, sizeof name);
    return name;
}

// Asks for the length, then for the text. kNoAnswer stands for a window that did not answer either
// message, which keeps that case apart from an empty text.
std::string Text(HWND window)
{
    LRESULT length = 0;
    if (!Send(window, WM_GETTEXTLENGTH, 0, 0, &length))
        return kNoAnswer;
    // One more than the length, because WM_GETTEXT counts the terminating null in the buffer size
    // but not in its answer.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    LRESULT copied = 0;
    if (!Send(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]), &copied))
        return kNoAnswer;
    // The length is only an upper estimate and the text may have changed since it was asked, so
    // the count actually copied decides.
    text.resize(static_cast<std::size_t>(copied));
    return text;
}

// True says the window answered; its own verdict on the text is not looked at.
bool SetText(HWND window, const std::string& text)
{
    return Send(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

bool WaitForText(HWND window, const std::string& text, DWORD timeoutMs)
{
    return WaitUntil(timeoutMs, [&] { return Text(window) == text; });
}

// Works as Text does, but a window that does not answer gives an empty string, the same as one
// without text.
std::wstring UnicodeText(HWND window)
{
    LRESULT length = 0;
    if (!SendW(window, WM_GETTEXTLENGTH, 0, 0, &length))
        return std::wstring();
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    LRESULT copied = 0;
    if (!SendW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]), &copied))
        return std::wstring();
    text.resize(static_cast<std::size_t>(copied));
    return text;
}

bool SetUnicodeText(HWND window, const std::wstring& text)
{
    return SendW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

bool WaitForUnicodeText(HWND window, const std::wstring& text, DWORD timeoutMs)
{
    return WaitUntil(timeoutMs, [&] { return UnicodeText(window) == text; });
}

// One WM_CHAR for each UTF-16 unit, so a character beyond U+FFFF arrives as two messages: U+1F3B5
// as 0xD83C, then 0xDFB5. They are posted, so the text is not yet in the control on return;
// WaitForUnicodeText can wait for it.
void TypeUnicode(HWND edit, const std::wstring& text)
{
    for (wchar_t unit : text)
        PostMessageW(edit, WM_CHAR, unit, 1);
}

// Replaces the clipboard's contents with `text` and has the control paste it. The text stays on
// the clipboard afterwards.
bool Paste(HWND edit, const std::wstring& text)
{
    std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    // The clipboard takes only movable global memory, and the size includes the null that ends
    // CF_UNICODETEXT.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!memory)
        return false;
    std::memcpy(GlobalLock(memory), text.c_str(), bytes);
    GlobalUnlock(memory);
    if (!OpenClipboard(nullptr)) {
        GlobalFree(memory);
        return false;
    }
    EmptyClipboard();
    // The clipboard owns the memory once it has taken it.
    bool placed = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    // Closed before WM_PASTE is sent, because the control has to open the clipboard itself and
    // only one window can hold it open.
    CloseClipboard();
    if (!placed) {
        GlobalFree(memory);
        return false;
    }
    return SendW(edit, WM_PASTE, 0, 0);
}

// Labels come back in row order. If a row cannot be read, the list ends with the rows before it,
// so a caller that needs them all should check the count.
std::vector<std::string> ComboLabels(HWND combo)
{
    std::vector<std::string> labels;
    LRESULT count = 0;
    if (!Send(combo, CB_GETCOUNT, 0, 0, &count))
        return labels;
    for (int row = 0; row < count; ++row) {
        // Wine hands item texts to another process as UTF-16 only.
        LRESULT length = 0;
        if (!SendW(combo, CB_GETLBTEXTLEN, row, 0, &length) || length < 0)
            break;
        std::wstring wide(static_cast<std::size_t>(length) + 1, L'\0');
        if (!SendW(combo, CB_GETLBTEXT, row, reinterpret_cast<LPARAM>(&wide[0]), &length))
            break;
        std::string label(static_cast<std::size_t>(length) * 2 + 1, '\0');
        int bytes = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), static_cast<int>(length),
                                        &label[0], static_cast<int>(label.size()), nullptr,
                                        nullptr);
        // An empty item has length 0, for which WideCharToMultiByte returns 0, so its label
        // becomes the empty string.
        label.resize(static_cast<std::size_t>(bytes));
        labels.push_back(label);
    }
    return labels;
}

// Opens the list, measures its window in screen coordinates and closes it again.
std::optional<RECT> OpenedListArea(HWND combo)
{
    // CB_GETDROPPEDCONTROLRECT's rectangle does not cross processes.
    if (!Send(combo, CB_SHOWDROPDOWN, TRUE, 0))
        return std::nullopt;
    HWND list = nullptr;
    // The opened list is a window of its own and not a child of the combo box, so it is looked for
    // among the windows of the combo box's thread.
    EnumThreadWindows(GetWindowThreadProcessId(combo, nullptr), FindOpenedList,
                      reinterpret_cast<LPARAM>(&list));
    RECT area;
    bool found = list && GetWindowRect(list, &area);
    // Closed before the result is judged, so the list does not stay open when its window was not
    // found.
    Send(combo, CB_SHOWDROPDOWN, FALSE, 0);
    if (!found)
        return std::nullopt;
    return area;
}

// CB_ERR, which is -1, stands both for no selected row and for a combo box that did not answer.
int ComboSelection(HWND combo)
{
    LRESULT row = CB_ERR;
    Send(combo, CB_GETCURSEL, 0, 0, &row);
    return static_cast<int>(row);
}

// CB_SETCURSEL moves the selection without telling the parent, so the notifications a user's pick
// would cause are sent here. A row past the end is answered with CB_ERR and fails before the
// parent hears of it.
bool SelectComboRow(HWND combo, int row)
{
    LRESULT selected = CB_ERR;
    if (!Send(combo, CB_SETCURSEL, row, 0, &selected) || selected != row)
        return false;
    // As a pick from the opened list tells it: the file dialogs change the
    // file type on the second.
    for (WORD code : {CBN_SELCHANGE, CBN_SELENDOK}) {
        WPARAM notification = MAKEWPARAM(GetDlgCtrlID(combo), code);
        if (!Send(GetParent(combo), WM_COMMAND, notification, reinterpret_cast<LPARAM>(combo)))
            return false;
    }
    return true;
}

// Posted, because a click may open a modal dialog, and a sent message would not be answered until
// that dialog closed.
void Click(HWND button)
{
    PostMessageA(button, BM_CLICK, 0, 0);
}

// Goes through the dialog and not SetFocus, so the dialog also moves its default button. TRUE says
// that wParam is a control's handle and not a direction.
bool FocusControl(HWND dialog, HWND control)
{
    return Send(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
}

// Posts to the given control, which need not be in front. Posted messages do not change the key
// state the system keeps, so code that asks GetKeyState sees nothing pressed.
void PressKey(HWND focused, UINT virtualKey)
{
    PostMessageA(focused, WM_KEYDOWN, virtualKey, KeyData(virtualKey, false, false));
    PostMessageA(focused, WM_KEYUP, virtualKey, KeyData(virtualKey, true, false));
}

// Uses the WM_SYSKEY messages, and Alt itself shows only as bit 29 of their data; no Alt press is
// posted.
void PressAltKey(HWND focused, UINT virtualKey)
{
    PostMessageA(focused, WM_SYSKEYDOWN, virtualKey, KeyData(virtualKey, false, true));
    PostMessageA(focused, WM_SYSKEYUP, virtualKey, KeyData(virtualKey, true, true));
}

namespace {

// Real input goes to the window in front.
// Each key down, in the order given, or up in the reverse; at `time`, or
// now if 0.
bool SendKeys(const std::vector<UINT>& virtualKeys, bool up, DWORD time = 0)
{
    std::vector<INPUT> keys;
    for (UINT key : virtualKeys) {
        INPUT input = {};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = static_cast<WORD>(key);
        input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        input.ki.time = time;
        keys.push_back(input);
    }
    // Only the order within the batch changes: for Alt and G the releases go out as G, then Alt.
    if (up)
        std::reverse(keys.begin(), keys.end());
    auto count = static_cast<UINT>(keys.size());
    // SendInput returns how many events it inserted, so a smaller number means that some of the
    // keys were not delivered.
    return SendInput(count, keys.data(), sizeof keys[0]) == count;
}

}  // namespace

// SetForegroundWindow can be refused or take effect later, so what counts is the window the system
// reports as in front.
bool BringToFront(HWND window)
{
    SetForegroundWindow(window);
    return WaitUntil(kWaitMs, [&] { return GetForegroundWindow() == window; });
}

// The keys stay down for the whole desktop until ReleaseKeysOnKeyboard is called with the same
// list.
bool HoldKeysOnKeyboard(const std::vector<UINT>& virtualKeys)
{
    return SendKeys(virtualKeys, false);
}

// Stamps the events with `pressedAt`, in the system's tick count, so the press can appear to have
// happened earlier. A value of 0 means now.
bool HoldKeysOnKeyboardSince(const std::vector<UINT>& virtualKeys, DWORD pressedAt)
{
    return SendKeys(virtualKeys, false, pressedAt);
}

bool ReleaseKeysOnKeyboard(const std::vector<UINT>& virtualKeys)
{
    return SendKeys(virtualKeys, true);
}

bool PressKeysOnKeyboard(HWND window, std::initializer_list<UINT> virtualKeys)
{
    // Down in the order given, up in the reverse: Alt, then G, then G up, Alt up.
    std::vector<UINT> keys(virtualKeys);
    // The chain stops at the first failure, so nothing is pressed while another window would
    // receive it.
    return BringToFront(window) && HoldKeysOnKeyboard(keys) && ReleaseKeysOnKeyboard(keys);
}

bool PressKeyOnKeyboard(HWND window, UINT virtualKey)
{
    return PressKeysOnKeyboard(window, {virtualKey});
}

// Posts only the character, with no key down or up around it.
void TypeChar(HWND focused, char character)
{
    // VkKeyScanA puts the shift state in the high byte; only the virtual key in the low byte is
    // needed for the scan code.
    UINT virtualKey = LOBYTE(VkKeyScanA(character));
    // Without the unsigned cast a character such as 0xE9 would be negative as a signed char and
    // spread ones through the upper bits of wParam.
    PostMessageA(focused, WM_CHAR, static_cast<unsigned char>(character),
                 KeyData(virtualKey, false, false));
}

// Start and end of the selection, with the end exclusive, both from the packed answer. A selection
// from 3 to 7 comes as 0x00070003 and gives {3, 7}; each position has 16 bits, so this serves
// texts of up to 65535 characters.
std::optional<std::pair<DWORD, DWORD>> EditSelection(HWND edit)
{
    LRESULT packed = 0;
    if (!Send(edit, EM_GETSEL, 0, 0, &packed))
        return std::nullopt;
    return std::make_pair<DWORD, DWORD>(LOWORD(packed), HIWORD(packed));
}

// A selection that starts and ends at the same position is a bare caret.
void PlaceCaret(HWND edit, std::size_t position)
{
    Send(edit, EM_SETSEL, position, static_cast<LPARAM>(position));
}

bool ClickWithMouseAt(POINT point, int count)
{
    // The window under the pointer must have seen it arrive before it is
    // pressed.
    SetCursorPos(point.x, point.y);
    Sleep(100);
    INPUT clicks[4] = {};
    int events = 0;
    // At most two clicks, as the array holds four events and each click takes a press and a
    // release. A count of 1 sends two events; 2 or more send four.
    for (int i = 0; i < count && i < 2; ++i) {
        clicks[events].type = INPUT_MOUSE;
        clicks[events++].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
        clicks[events].type = INPUT_MOUSE;
        clicks[events++].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    }
    // Both clicks go in one batch, so no other input comes between them and they follow each other
    // closely enough for a double click.
    return SendInput(events, clicks, sizeof clicks[0]) == static_cast<UINT>(events);
}

// Clicks the centre of `window`. The top-level window above it is brought to the front first,
// since the pointer presses whatever is on top at that point.
bool ClickWithMouse(HWND window, int count)
{
    if (!BringToFront(GetAncestor(window, GA_ROOT)))
        return false;
    RECT area;
    GetWindowRect(window, &area);
    return ClickWithMouseAt({(area.left + area.right) / 2, (area.top + area.bottom) / 2}, count);
}

// GetFocus knows only the caller's own thread, so the focus is read from the state of the thread
// that owns `window`. Null means that no window of that thread has it, or that the thread could
// not be asked.
HWND Focused(HWND window)
{
    GUITHREADINFO thread = {};
    thread.cbSize = sizeof thread;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &thread))
        return nullptr;
    return thread.hwndFocus;
}

bool WaitForFocus(HWND control, DWORD timeoutMs)
{
    return WaitUntil(timeoutMs, [&] { return Focused(control) == control; });
}

// Takes the path of the title bar's close box: default handling of SC_CLOSE turns it into
// WM_CLOSE, while PostClose starts at WM_CLOSE directly.
void ClickCloseBox(HWND window)
{
    PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void PostClose(HWND window)
{
    PostMessageA(window, WM_CLOSE, 0, 0);
}

// BN_CLICKED is 0, so for an id without a control, whose handle is null, the message has the same
// form as a menu choice.
void PostCommand(HWND dialog, int id)
{
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

namespace {

// A copy of `size` bytes in the program's own memory, where a message's
// pointer must lead; it goes with the process.
void* PlacedInProgram(const Program& program, const void* bytes, std::size_t size)
{
    void* placed =
        VirtualAllocEx(program.process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    SIZE_T written = 0;
    if (!placed || !WriteProcessMemory(program.process, placed, bytes, size, &written) ||
        written != size)
        return nullptr;
    return placed;
}

}  // namespace

namespace {

// Memory of `size` bytes in the program, freed when this goes.
struct ProgramMemory {
    // `process` is declared before `at`, and members are initialised in that order; the allocation
    // relies on it. A failed allocation leaves `at` null, which users check before writing.
    ProgramMemory(const Program& program, std::size_t size)
        : process(program.process),
          at(VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE))
    {
    }
    ~ProgramMemory()
    {
        if (at)
            VirtualFreeEx(process, at, 0, MEM_RELEASE);
    }
    // A copy would free the same memory a second time, so copying is ruled out.
    ProgramMemory(const ProgramMemory&) = delete;
    ProgramMemory& operator=(const ProgramMemory&) = delete;

    // `offset` counts bytes from the start of the block; the caller keeps offset plus size within
    // what was allocated. A partial write counts as failure.
    bool Write(const void* bytes, std::size_t size, std::size_t offset = 0) const
    {
        SIZE_T written = 0;
        return WriteProcessMemory(process, static_cast<char*>(at) + offset, bytes, size, &written) &&
               written == size;
    }

    HANDLE process;
    // An address in the program, not in this process: it may be passed in messages and to the
    // process memory calls but not dereferenced here.
    void* at;
};

}  // namespace

// Reads the first `columns` cells of each row. If any cell fails the result is empty, so a partly
// read list is not mistaken for a shorter one; an empty list gives the same result.
std::vector<std::vector<std::wstring>> ListRows(const Program& program, HWND list, int columns)
{
    std::vector<std::vector<std::wstring>> rows;
    LRESULT count = 0;
    if (!Send(list, LVM_GETITEMCOUNT, 0, 0, &count))
        return rows;
    constexpr int kTextUnits = 1024;
    // One block serves all cells: the item first and its text buffer right behind it. The item is
    // written in this process's layout, so both processes must have the same pointer size.
    ProgramMemory memory(program, sizeof(LVITEMW) + kTextUnits * sizeof(wchar_t));
    if (!memory.at)
        return rows;
    // Only an address is computed here; the list control writes to it and ReadProcessMemory
    // fetches from it.
    auto* text = reinterpret_cast<wchar_t*>(static_cast<char*>(memory.at) + sizeof(LVITEMW));
    for (int row = 0; row < count; ++row) {
        std::vector<std::wstring> cells;
        for (int column = 0; column < columns; ++column) {
            LVITEMW item = {};
            item.iSubItem = column;
            item.pszText = text;
            // The limit includes the terminating null, so a cell longer than 1023 units comes back
            // cut.
            item.cchTextMax = kTextUnits;
            LRESULT length = 0;
            if (!memory.Write(&item, sizeof item) ||
                !SendW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(memory.at), &length))
                return {};
            std::wstring cell(static_cast<std::size_t>(length), L'\0');
            SIZE_T read = 0;
            if (length > 0 && !ReadProcessMemory(program.process, text, &cell[0],
                                                 cell.size() * sizeof(wchar_t), &read))
                return {};
            cells.push_back(cell);
        }
        rows.push_back(cells);
    }
    return rows;
}

// Searching from -1 starts before the first row, so this is the first selected row; -1 also stands
// for no selection or no answer.
int SelectedListRow(HWND list)
{
    LRESULT row = -1;
    if (!Send(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED, &row))
        return -1;
    return static_cast<int>(row);
}

// Clears selection and focus on all rows, then sets both on `row`. A negative row stops after the
// clearing. True means the list answered, not that the row exists.
bool SelectListRow(const Program& program, HWND list, int row)
{
    ProgramMemory memory(program, sizeof(LVITEMW));
    LVITEMW none = {};
    // The mask names the bits to change and the state, left at 0, clears them; the index -1 in the
    // message applies it to all items.
    none.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    if (!memory.at || !memory.Write(&none, sizeof none) ||
        !SendW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(memory.at)))
        return false;
    if (row < 0)
        return true;
    LVITEMW chosen = none;
    chosen.state = LVIS_SELECTED | LVIS_FOCUSED;
    return memory.Write(&chosen, sizeof chosen) &&
           SendW(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(memory.at));
}

// The message carries the same dpi for both axes: 144 gives 0x00900090. It is sent, so on true the
// program has finished handling it.
bool SendDpiChanged(const Program& program, HWND window, int dpi, const RECT& suggested)
{
    void* placed = PlacedInProgram(program, &suggested, sizeof suggested);
    return placed && Send(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                          reinterpret_cast<LPARAM>(placed));
}

// Builds the block a file drop carries: a DROPFILES header followed by the names, each ended by a
// null, and one more null to end the list. The paths "a" and "bc" take 6 units: a, 0, b, c, 0, 0.
bool DropFiles(const Program& program, HWND window, const std::vector<std::wstring>& paths)
{
    std::vector<wchar_t> names;
    for (const std::wstring& path : paths) {
        names.insert(names.end(), path.begin(), path.end());
        names.push_back(L'\0');
    }
    names.push_back(L'\0');
    DROPFILES header = {};
    // The names start this many bytes from the beginning of the block, right behind the header.
    header.pFiles = sizeof header;
    header.fWide = TRUE;
    std::vector<char> block(sizeof header + names.size() * sizeof(wchar_t));
    std::memcpy(block.data(), &header, sizeof header);
    std::memcpy(block.data() + sizeof header, names.data(), names.size() * sizeof(wchar_t));

    void* placed = PlacedInProgram(program, block.data(), block.size());
    return placed && PostMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(placed), 0);
}

// Succeeds only if the frame reaches exactly this size. A window that limits its own size makes it
// wait in full and fail; RequestWindowSize is for that case.
bool ResizeWindow(HWND window, int width, int height)
{
    // Asynchronous, so a busy program cannot hold the driver up.
    SetWindowPos(window, nullptr, 0, 0, width, height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS);
    bool resized = WaitUntil(kWaitMs, [&] {
        RECT frame;
        GetWindowRect(window, &frame);
        return frame.right - frame.left == width && frame.bottom - frame.top == height;
    });
    // The frame has its size before the program has handled WM_SIZE; a sent
    // message is answered only once it has.
    return resized && Send(window, WM_NULL, 0, 0);
}

// Returns the outer size the window really took, which may differ from the one asked for if the
// program enforces limits.
std::optional<SIZE> RequestWindowSize(HWND window, int width, int height)
{
    SetWindowPos(window, nullptr, 0, 0, width, height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS);
    // The request is queued ahead of this message, so it has been handled
    // once this is answered.
    if (!Send(window, WM_NULL, 0, 0))
        return std::nullopt;
    RECT frame;
    GetWindowRect(window, &frame);
    return SIZE{frame.right - frame.left, frame.bottom - frame.top};
}

// Takes what the screen shows in `area`, including any other window that covers it. The result is
// row by row from the top, and empty if no bitmap could be made.
std::vector<std::uint32_t> ScreenPixels(const RECT& area)
{
    HDC screen = GetDC(nullptr);
    std::vector<std::uint32_t> pixels =
        Pixels(screen, area.left, area.top, area.right - area.left, area.bottom - area.top);
    ReleaseDC(nullptr, screen);
    return pixels;
}

bool SystemCommand(HWND window, WPARAM command)
{
    return Send(window, WM_SYSCOMMAND, command, 0);
}

// Finds the box, then reads its parts. The icon comes last because recognising it can take
// seconds; the box must stay open meanwhile.
std::optional<Notice> WaitForNotice(const Program& program, DWORD timeoutMs)
{
    HWND box = nullptr;
    if (!WaitUntil(timeoutMs, [&] { return (box = FindDialog(program, IsNotice)) != nullptr; }))
        return std::nullopt;
    Notice notice;
    notice.box = box;
    notice.caption = Caption(box);
    notice.text = Text(GetDlgItem(box, kNoticeText));
    notice.owner = GetWindow(box, GW_OWNER);
    notice.icon = ShownIcon(box);
    return notice;
}

// Looks once without waiting and sends no message, so it can be polled while the program is busy.
bool NoticeShowing(const Program& program)
{
    return FindDialog(program, IsNotice) != nullptr;
}

namespace {

struct MenuSearch {
    DWORD processId;
    bool found;
};

// "#32768" is the system's class for popup menus. The enumeration goes on until one that is
// visible and belongs to the process is found.
BOOL CALLBACK FindMenu(HWND window, LPARAM parameter)
{
    auto* search = reinterpret_cast<MenuSearch*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search->processId && IsWindowVisible(window) && ClassName(window) == "#32768")
        search->found = true;
    return !search->found;
}

}  // namespace

bool MenuShowing(const Program& program)
{
    MenuSearch search = {program.processId, false};
    EnumWindows(FindMenu, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// True only once the box is destroyed, so the program has left the box when the next step begins.
// A box without an OK button needs AnswerNotice.
bool DismissNotice(const Notice& notice)
{
    PressOk(notice.box);
    return WaitUntilGone(notice.box);
}

// `button` is the id of the button to choose, such as IDYES or IDNO.
bool AnswerNotice(const Notice& notice, int button)
{
    PostMessageA(notice.box, WM_COMMAND, button,
                 reinterpret_cast<LPARAM>(GetDlgItem(notice.box, button)));
    return WaitUntilGone(notice.box);
}

// A file dialog is recognised by its file name field; an empty `title` accepts any caption.
HWND WaitForFileDialog(const Program& program, const std::string& title, DWORD timeoutMs)
{
    HWND found = nullptr;
    WaitUntil(timeoutMs, [&] {
        found = FindDialog(program, [&](HWND window) {
            return GetDlgItem(window, kFileNameBox) && (title.empty() || Caption(window) == title);
        });
        return found != nullptr;
    });
    return found;
}

// The folder picker is told apart from the other dialogs by a tree view among its direct children.
HWND WaitForFolderPicker(const Program& program, DWORD timeoutMs)
{
    HWND found = nullptr;
    WaitUntil(timeoutMs, [&] {
        found = FindDialog(program, [](HWND window) {
            return FindWindowExA(window, nullptr, "SysTreeView32", nullptr) != nullptr;
        });
        return found != nullptr;
    });
    return found;
}

bool SelectFolder(const Program& program, HWND folderPicker, const std::wstring& folder)
{
    // The path is read in the program's own memory, as a drop's names are.
    std::size_t bytes = (folder.size() + 1) * sizeof(wchar_t);
    void* placed =
        VirtualAllocEx(program.process, nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    SIZE_T written = 0;
    if (!placed || !WriteProcessMemory(program.process, placed, folder.c_str(), bytes, &written) ||
        written != bytes)
        return false;
    // The tree takes the selection a moment later, and a picker still
    // filling its tree chooses its own: chosen again until the picker shows
    // the folder's name.
    HWND edit = nullptr;
    EnumChildWindows(folderPicker, FindEdit, reinterpret_cast<LPARAM>(&edit));
    // The last part of the path: C:\music\new gives "new". Without a backslash npos + 1 wraps to 0
    // and the whole string is used. A trailing backslash would leave an empty name, so `folder`
    // should not end in one.
    std::wstring name = folder.substr(folder.find_last_of(L'\\') + 1);
    LPARAM path = reinterpret_cast<LPARAM>(placed);
    // Each round sends the selection and gives the picker 250 ms to show the name before it is
    // sent again. A picker without an edit field fails at once, as there is nothing to confirm the
    // choice by.
    return edit && WaitUntil(kWaitMs, [&] {
               return Send(folderPicker, BFFM_SETSELECTIONW, TRUE, path) &&
                      WaitForUnicodeText(edit, name, 250);
           });
}

// The narrow text is read in the ANSI code page; names outside it need the wide overload. The name
// is only filled in, and PressOk confirms it.
bool SetFileName(HWND fileDialog, const std::string& name)
{
    HWND edit = FileNameEdit(fileDialog);
    return edit && SetText(edit, name);
}

bool SetFileName(HWND fileDialog, const std::wstring& name)
{
    HWND edit = FileNameEdit(fileDialog);
    return edit && SetUnicodeText(edit, name);
}

bool OpenFolder(HWND fileDialog, const std::string& folder)
{
    // Sent, not posted: the dialog answers once it has gone into the folder,
    // and a name set afterwards is taken in that folder.
    HWND button = GetDlgItem(fileDialog, IDOK);
    // A dialog that took the text as a file to open would close, so one that is still visible is
    // the sign that the folder was entered.
    return SetFileName(fileDialog, folder) &&
           Send(fileDialog, WM_COMMAND, IDOK, reinterpret_cast<LPARAM>(button)) &&
           IsWindowVisible(fileDialog);
}

// Posts the command a press of OK would cause, straight to the dialog, and returns before it is
// handled; callers wait for the dialog to go.
void PressOk(HWND dialog)
{
    HWND button = GetDlgItem(dialog, IDOK);
    PostMessageA(dialog, WM_COMMAND, IDOK, reinterpret_cast<LPARAM>(button));
}

void PressCancel(HWND dialog)
{
    HWND button = GetDlgItem(dialog, IDCANCEL);
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, reinterpret_cast<LPARAM>(button));
}

HWND FileTypeList(HWND fileDialog)
{
    return GetDlgItem(fileDialog, kFileTypeList);
}

// Counts the rows of the dialog's file list. -1 means that no list was found or it did not answer,
// which keeps this apart from an empty folder's 0.
int ShownFileCount(HWND fileDialog)
{
    HWND list = nullptr;
    EnumChildWindows(fileDialog, FindFileList, reinterpret_cast<LPARAM>(&list));
    LRESULT count = 0;
    if (!list || !Send(list, LVM_GETITEMCOUNT, 0, 0, &count))
        return -1;
    return static_cast<int>(count);
}
