#pragma once

#include <cstddef>
#include <string>

#include "conversion/path_field.h"

// Writes `text` in the ANSI code page into `area`, which is left empty
// unless the result is Exact. Nothing is cut: a text whose ANSI form needs
// more than the area is TooLong, whatever the code page.
AnsiForm ToAnsi(const wchar_t* text, char (&area)[kPathSize]);

// `text`, in the ANSI code page, in UTF-16: the program's own texts and the
// names the converter receives, as the controls and boxes take them.
std::wstring FromAnsi(const char* text);

// `text`, in UTF-8, in UTF-16: the reports as the pane and the clipboard
// take them.
std::wstring FromUtf8(const char* text);

// The first `length` bytes of `text`, whole characters in UTF-8, in UTF-16:
// a slice of a report, converted without a copy of the rest.
std::wstring FromUtf8(const char* text, std::size_t length);
