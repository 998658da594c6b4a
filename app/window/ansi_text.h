#pragma once

#include "conversion/path_field.h"

// Writes `text` in the ANSI code page into `area`, which is left empty
// unless the result is Exact. Nothing is cut: a text whose ANSI form needs
// more than the area is TooLong, whatever the code page.
AnsiForm ToAnsi(const wchar_t* text, char (&area)[kPathSize]);
