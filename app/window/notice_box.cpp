#include "app/window/notice_box.h"

#include <cstring>

#include "app/window/ansi_text.h"
#include "app/window/modal_guard.h"

namespace {

// Clicks still queued when a box shows were meant for what was under them
// before it. Queued keys are left to the filter below, which knows them by
// their time, and so also knows a key still on its way.
void DropQueuedClicks()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
    }
    while (PeekMessageW(&message, nullptr, WM_NCMOUSEMOVE, WM_NCXBUTTONDBLCLK, PM_REMOVE)) {
    }
}

// The keys pressed before the box showed and not released since, by
// virtual-key code, and when the box showed, by the clock of the messages'
// times.
bool pressedBefore[256];
DWORD shownAt = 0;
HHOOK keyFilter = nullptr;

// A key message's time is when the key was pressed or released, however
// late the message arrives: a press made as the box showed reaches the
// queue after it.
bool CameBeforeTheBox(const MSG& message)
{
    return static_cast<LONG>(message.time - shownAt) <= 0;
}

// Every message the thread takes passes here first, whichever loop takes
// it: the box's own runs inside MessageBox. A press from before the box
// becomes WM_NULL, and so do its characters, its repeats and its release,
// after which the key's next press is a fresh one. A box needs no repeat,
// so a fresh press's repeats go too.
LRESULT CALLBACK IgnoreEarlierKeys(int code, WPARAM removal, LPARAM lParam)
{
    if (code == HC_ACTION) {
        auto& message = *reinterpret_cast<MSG*>(lParam);
        BYTE key = static_cast<BYTE>(message.wParam);
        bool repeat = (message.lParam & (1L << 30)) != 0;
        bool taken = removal == PM_REMOVE;
        switch (message.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            if (pressedBefore[key] || repeat) {
                message.message = WM_NULL;
            } else if (CameBeforeTheBox(message)) {
                message.message = WM_NULL;
                pressedBefore[key] = pressedBefore[key] || taken;
            }
            break;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            if (pressedBefore[key] || CameBeforeTheBox(message)) {
                message.message = WM_NULL;
                pressedBefore[key] = pressedBefore[key] && !taken;
            }
            break;
        case WM_CHAR:
        case WM_SYSCHAR:
        case WM_DEADCHAR:
        case WM_SYSDEADCHAR:
            if (CameBeforeTheBox(message))
                message.message = WM_NULL;
            break;
        default:
            break;
        }
    }
    return CallNextHookEx(keyFilter, code, removal, lParam);
}

// For the life of one box. The keys down as it shows were pressed before
// it, whether their messages have come or not. A box shown while another is
// up starts afresh, and the outer box's keys and time are back after it.
class EarlierKeysIgnored {
public:
    EarlierKeysIgnored() : outerFilter(keyFilter), outerShownAt(shownAt)
    {
        std::memcpy(outerPressed, pressedBefore, sizeof pressedBefore);
        shownAt = GetTickCount();
        for (int key = 0; key < 256; ++key)
            pressedBefore[key] = GetAsyncKeyState(key) < 0;
        keyFilter = SetWindowsHookExW(WH_GETMESSAGE, IgnoreEarlierKeys, nullptr, GetCurrentThreadId());
    }

    ~EarlierKeysIgnored()
    {
        if (keyFilter)
            UnhookWindowsHookEx(keyFilter);
        keyFilter = outerFilter;
        shownAt = outerShownAt;
        std::memcpy(pressedBefore, outerPressed, sizeof pressedBefore);
    }

    EarlierKeysIgnored(const EarlierKeysIgnored&) = delete;
    EarlierKeysIgnored& operator=(const EarlierKeysIgnored&) = delete;

private:
    HHOOK outerFilter;
    DWORD outerShownAt;
    bool outerPressed[256];
};

}  // namespace

int ShowNoticeBox(HWND owner, const std::wstring& text, const char* caption, UINT type)
{
    ModalUp up;
    DropQueuedClicks();
    EarlierKeysIgnored earlier;
    return MessageBoxW(owner, text.c_str(), FromAnsi(caption).c_str(), type);
}
