#include "app/window/ansi_text.h"

#include <windows.h>

AnsiForm ToAnsi(const wchar_t* text, char (&area)[kPathSize])
{
    // Without the flag "Ł" would quietly become "L". A UTF-8 code page holds
    // every character; it accepts neither that flag nor the default-character
    // report, and fails only on a broken surrogate pair.
    bool utf8 = GetACP() == CP_UTF8;
    BOOL usedDefault = FALSE;
    int written = WideCharToMultiByte(CP_ACP, utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS,
                                      text, -1, area, kPathSize, nullptr,
                                      utf8 ? nullptr : &usedDefault);
    if (written > 0 && !usedDefault)
        return AnsiForm::Exact;

    bool tooLong = written == 0 && GetLastError() == ERROR_INSUFFICIENT_BUFFER;
    area[0] = '\0';
    return tooLong ? AnsiForm::TooLong : AnsiForm::Unsupported;
}

namespace {

std::wstring Widened(UINT codePage, const char* text)
{
    int units = MultiByteToWideChar(codePage, 0, text, -1, nullptr, 0);
    std::wstring wide(units > 0 ? units : 1, L'\0');
    MultiByteToWideChar(codePage, 0, text, -1, &wide[0], units);
    wide.resize(wide.size() - 1);
    return wide;
}

}  // namespace

std::wstring FromAnsi(const char* text)
{
    return Widened(CP_ACP, text);
}

std::wstring FromUtf8(const char* text)
{
    return Widened(CP_UTF8, text);
}

std::wstring FromUtf8(const char* text, std::size_t length)
{
    if (length == 0)
        return std::wstring();
    int bytes = static_cast<int>(length);
    int units = MultiByteToWideChar(CP_UTF8, 0, text, bytes, nullptr, 0);
    std::wstring wide(units > 0 ? units : 0, L'\0');
    if (units > 0)
        MultiByteToWideChar(CP_UTF8, 0, text, bytes, &wide[0], units);
    return wide;
}
