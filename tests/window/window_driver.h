#pragma once

// Drives a real program through its windows from another process, as a user
// would: find the dialog, set texts, click, press keys, read what it shows.
// Every wait is bounded; a wait that runs out gives an empty result, so a
// test fails instead of hanging on a modal box.

#include <windows.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

constexpr DWORD kWaitMs = 5000;
constexpr DWORD kPollMs = 20;

// Polls `done` until it holds or the time is up.
template <typename Condition>
bool WaitUntil(DWORD timeoutMs, Condition done)
{
    DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start >= timeoutMs)
            return false;
        Sleep(kPollMs);
    }
    return true;
}

// What Text() gives when the window does not answer in time.
constexpr char kNoAnswer[] = "<no answer from the window>";

// A started program, held in a job so that ending it also ends whatever it
// started (a converter still running, say).
struct Program {
    HANDLE process = nullptr;
    HANDLE job = nullptr;
    DWORD processId = 0;
};

// The CPU time of all the threads of a process so far, in milliseconds.
// Under Wine GetProcessTimes on another process does not follow its threads.
double CpuTimeMs(DWORD processId);

// Starts `exePath` with `folder` as its current directory, and `arguments`
// behind its quoted name on the command line.
bool StartProgram(const std::string& exePath, const std::string& folder, Program& program,
                  const std::wstring& arguments = std::wstring());

// The exit code once the program has ended, or nothing after `timeoutMs`.
std::optional<DWORD> WaitForExit(const Program& program, DWORD timeoutMs = kWaitMs);

// Ends the program and everything it started, if still running, and closes
// the handles. Safe to call twice.
void EndProgram(Program& program);

// The program's visible top-level dialog with this caption.
HWND WaitForDialog(const Program& program, const std::string& caption, DWORD timeoutMs = kWaitMs);

// Waits until the window is destroyed.
bool WaitUntilGone(HWND window, DWORD timeoutMs = kWaitMs);

// Controls and their texts. Text() reads any length.
HWND Control(HWND dialog, int id);
std::vector<HWND> Children(HWND dialog);  // in template order
std::string ClassName(HWND window);
std::string Text(HWND window);
bool SetText(HWND window, const std::string& text);
bool WaitForText(HWND window, const std::string& text, DWORD timeoutMs = kWaitMs);

// The same in UTF-16, for characters the program's ANSI code page lacks.
std::wstring UnicodeText(HWND window);
bool SetUnicodeText(HWND window, const std::wstring& text);
bool WaitForUnicodeText(HWND window, const std::wstring& text, DWORD timeoutMs = kWaitMs);
// As typed on a keyboard that has the characters: one WM_CHAR each.
void TypeUnicode(HWND edit, const std::wstring& text);
// Puts the text on the clipboard and pastes it into the edit.
bool Paste(HWND edit, const std::wstring& text);

// Combo boxes: labels in list order, the selected row, choosing a row as the
// user does (the parent hears CBN_SELCHANGE).
std::vector<std::string> ComboLabels(HWND combo);
int ComboSelection(HWND combo);
// The screen rectangle a drop-down list covers when opened; it is closed
// again.
std::optional<RECT> OpenedListArea(HWND combo);
bool SelectComboRow(HWND combo, int row);

// Input. A click is posted: it may open a modal box, which would block a
// sent message until the box closes.
void Click(HWND button);
bool FocusControl(HWND dialog, HWND control);
void PressKey(HWND focused, UINT virtualKey);
void PressAltKey(HWND focused, UINT virtualKey);
void TypeChar(HWND focused, char character);
// A key pressed on the keyboard: brings `window` to the front and sends real
// input, which, unlike posted key messages, also sets the key state that the
// program may ask for. False if the window would not come to the front.
bool PressKeyOnKeyboard(HWND window, UINT virtualKey);
// Keys held together, such as {VK_MENU, 'G'} for Alt+G.
bool PressKeysOnKeyboard(HWND window, std::initializer_list<UINT> virtualKeys);
// The same in two halves, for whichever window is at the front: each key
// down in the order given, and later up in the reverse. Held down again, a
// key repeats as a held key does.
bool HoldKeysOnKeyboard(const std::vector<UINT>& virtualKeys);
// Held down as a press at `pressedAt` (GetTickCount's clock) would be, whose
// messages arrive only now: the time they carry is the press's.
bool HoldKeysOnKeyboardSince(const std::vector<UINT>& virtualKeys, DWORD pressedAt);
bool ReleaseKeysOnKeyboard(const std::vector<UINT>& virtualKeys);
// Makes `window` the foreground window; false if it would not come.
bool BringToFront(HWND window);
void PlaceCaret(HWND edit, std::size_t position);  // as a click in the text would
// The first and the one-past-last character selected in an edit (UTF-16
// units); both the caret's place when nothing is selected.
std::optional<std::pair<DWORD, DWORD>> EditSelection(HWND edit);
// Clicks of the real mouse: `count` clicks in a row (2 makes a double click)
// at a point of the screen, or at the middle of `window`. False if the input
// could not be sent.
bool ClickWithMouseAt(POINT point, int count = 1);
bool ClickWithMouse(HWND window, int count = 1);
// The window that has the keyboard focus in `window`'s thread, or nullptr;
// waiting until `control` has it.
HWND Focused(HWND window);
bool WaitForFocus(HWND control, DWORD timeoutMs = kWaitMs);
void ClickCloseBox(HWND window);
void PostClose(HWND window);
// The command a button of the dialog sends when clicked, without the click,
// which would also give the button the focus.
void PostCommand(HWND dialog, int id);

// Drops the files on the window as the shell does, posting WM_DROPFILES with
// a DROPFILES block of UTF-16 names. The block is written into the
// program's own memory, where DragQueryFile can read it (Wine's GlobalLock
// takes any address that is not a movable handle as fixed memory);
// DragFinish cannot free it there, and it goes with the process.
bool DropFiles(const Program& program, HWND window, const std::vector<std::wstring>& paths);

// Every row of a list view, each cell's text as the list shows it, read
// through a buffer in the program's own memory, as a list view's text is
// handed over only there; empty if it could not be read.
std::vector<std::vector<std::string>> ListViewRows(const Program& program, HWND list);

// Tells the window that it is now on a screen of `dpi`, suggesting the
// rectangle it should take there, as the system does when the window moves
// to a monitor of another DPI; Wine itself never does. Like DropFiles, it
// writes the rectangle into the program's own memory.
bool SendDpiChanged(const Program& program, HWND window, int dpi, const RECT& suggested);

// Resizes the window as dragging its frame would, and waits until it has the
// new size.
bool ResizeWindow(HWND window, int width, int height);
// Asks for a size as dragging the frame would, which the window may refuse;
// the frame's size once the window has handled the request.
std::optional<SIZE> RequestWindowSize(HWND window, int width, int height);
// A command of the window's menu (SC_MAXIMIZE, SC_RESTORE), as its boxes in
// the title bar give them; true once the window has handled it.
bool SystemCommand(HWND window, WPARAM command);

// What the screen shows in `area` (screen coordinates), as 0x00RRGGBB
// pixels, top row first: what the user sees, whoever drew it.
std::vector<std::uint32_t> ScreenPixels(const RECT& area);

// A message box of the program; the icon is told apart by its pixels, since
// another process's icon handle cannot be read.
enum class NoticeIcon { None, Information, Warning, Error, Question };

struct Notice {
    HWND box = nullptr;
    std::string caption;
    std::string text;
    HWND owner = nullptr;
    NoticeIcon icon = NoticeIcon::None;
};

std::optional<Notice> WaitForNotice(const Program& program, DWORD timeoutMs = kWaitMs);
// Any message box of the program showing right now.
bool NoticeShowing(const Program& program);
// Presses OK and waits until the box has gone.
bool DismissNotice(const Notice& notice);
// Presses one of its buttons (IDYES, IDNO, ...) and waits until it has gone.
bool AnswerNotice(const Notice& notice, int button);

// The open and save file dialogs ("Open", "Save As" unless the program gives
// a title; an empty title takes either, whatever the language): type a
// name, then OK or Cancel.
HWND WaitForFileDialog(const Program& program, const std::string& title, DWORD timeoutMs = kWaitMs);
bool SetFileName(HWND fileDialog, const std::string& name);
bool SetFileName(HWND fileDialog, const std::wstring& name);
// Goes into `folder` as a user would, typing it and pressing OK, and waits
// until the dialog shows it.
bool OpenFolder(HWND fileDialog, const std::string& folder);
// The folder picker (a dialog with a folder tree), and a folder chosen in
// its tree as a user's clicks would choose it (Wine takes no name typed
// into its edit box); then OK or Cancel.
HWND WaitForFolderPicker(const Program& program, DWORD timeoutMs = kWaitMs);
bool SelectFolder(const Program& program, HWND folderPicker, const std::wstring& folder);

void PressOk(HWND dialog);
void PressCancel(HWND dialog);
// The dialog's "files of type" list, a combo box of the filters' labels.
HWND FileTypeList(HWND fileDialog);
// How many files and folders the dialog shows; -1 if it shows no list.
int ShownFileCount(HWND fileDialog);
