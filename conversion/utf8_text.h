#pragma once

#include <string>

// The reports are UTF-8 inside the program, so that every name shows as the
// file system has it, whatever the ANSI code page lacks.

// `text`, UTF-16 as the platform's names are (or UTF-32 where wchar_t is
// 32 bits wide), in UTF-8. A surrogate without its other half, which no
// character is, becomes U+FFFD.
std::string Utf8(const std::wstring& text);
