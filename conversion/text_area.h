#pragma once

#include <cstddef>

// Sizes of the fixed text areas, terminating zero included.
constexpr std::size_t kPathSize = 260;            // one path: 259 characters at most
constexpr std::size_t kDerivedPathSize = kPathSize + 4;  // a path with ".cdt"/".tmp" added
constexpr std::size_t kCommandLineSize = 2000;

// The one way to write into a fixed-size text area: appends at most `length`
// characters of `text` (stopping at a zero) behind the zero-terminated text
// already in `area`, cuts where the area ends and always leaves it
// zero-terminated. Returns false when anything was cut.
bool AppendText(char* area, std::size_t areaSize, const char* text, std::size_t length);
bool AppendText(char* area, std::size_t areaSize, const char* text);
// The same anywhere in a text whose length is known, `used` bytes: replaces
// the `replaced` bytes at `at` (as many as there are) with `length` bytes of
// `text`, moving what followed them, cuts where the area ends and always
// leaves it zero-terminated. Returns the text's new length.
std::size_t ReplaceText(char* area, std::size_t areaSize, std::size_t used, std::size_t at,
                        std::size_t replaced, const char* text, std::size_t length);
// The same for UTF-16 texts, such as the platform's folder names.
bool AppendText(wchar_t* area, std::size_t areaSize, const wchar_t* text, std::size_t length);
bool AppendText(wchar_t* area, std::size_t areaSize, const wchar_t* text);

template <typename Char, std::size_t N>
bool AppendText(Char (&area)[N], const Char* text)
{
    return AppendText(area, N, text);
}

template <std::size_t N>
bool CopyText(char (&area)[N], const char* text)
{
    area[0] = '\0';
    return AppendText(area, N, text);
}
