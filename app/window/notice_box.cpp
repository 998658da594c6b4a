#include "app/window/notice_box.h"

#include <cstring>

#include "app/window/modal_guard.h"

namespace {

// Keys and clicks still queued when a box shows were meant for what was
// under them before it.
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

// The keys that were down when the box showed and have not been released
// since, by virtual-key code.
bool heldBefore[256];
HHOOK keyFilter = nullptr;

// Every message the thread takes passes here first, whichever loop takes
// it: the box's own runs inside MessageBox. A key held from before becomes
// WM_NULL, and so does any repeat, which a box needs none of and which may
// be of a press that began before it; so does the release of a held key,
// after which its next press is a fresh one.
LRESULT CALLBACK IgnoreHeldKeys(int code, WPARAM removal, LPARAM lParam)
{
    if (code == HC_ACTION) {
        auto& message = *reinterpret_cast<MSG*>(lParam);
        BYTE key = static_cast<BYTE>(message.wParam);
        bool repeat = (message.lParam & (1L << 30)) != 0;
        switch (message.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            if (heldBefore[key] || repeat)
                message.message = WM_NULL;
            break;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            if (heldBefore[key]) {
                message.message = WM_NULL;
                if (removal == PM_REMOVE)
                    heldBefore[key] = false;
            }
            break;
        default:
            break;
        }
    }
    return CallNextHookEx(keyFilter, code, removal, lParam);
}

// For the life of one box; a box shown while another is up takes the keys
// held then, and the outer box's are back after it.
class HeldKeysIgnored {
public:
    HeldKeysIgnored() : outerFilter(keyFilter)
    {
        std::memcpy(outerHeld, heldBefore, sizeof heldBefore);
        for (int key = 0; key < 256; ++key)
            heldBefore[key] = GetAsyncKeyState(key) < 0;
        keyFilter = SetWindowsHookExW(WH_GETMESSAGE, IgnoreHeldKeys, nullptr, GetCurrentThreadId());
    }

    ~HeldKeysIgnored()
    {
        if (keyFilter)
            UnhookWindowsHookEx(keyFilter);
        keyFilter = outerFilter;
        std::memcpy(heldBefore, outerHeld, sizeof heldBefore);
    }

    HeldKeysIgnored(const HeldKeysIgnored&) = delete;
    HeldKeysIgnored& operator=(const HeldKeysIgnored&) = delete;

private:
    HHOOK outerFilter;
    bool outerHeld[256];
};

}  // namespace

int ShowNoticeBox(HWND owner, const char* text, const char* caption, UINT type)
{
    ModalUp up;
    DropQueuedInput();
    HeldKeysIgnored held;
    return MessageBoxA(owner, text, caption, type);
}

int ShowNoticeBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type)
{
    ModalUp up;
    DropQueuedInput();
    HeldKeysIgnored held;
    return MessageBoxW(owner, text, caption, type);
}
