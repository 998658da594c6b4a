#pragma once

// The converter receives its arguments in the ANSI code page, which lacks
// most of the characters a Unicode name may hold.

// How a Unicode text came out in the ANSI code page.
enum class AnsiForm {
    Exact,        // every character as it was
    Unsupported,  // the code page lacks one: a look-alike or '?' would stand in
    TooLong,      // exact, but more than the area holds
};

// Writes `text` in the ANSI code page into `area`, which is left empty
// unless the result is Exact.
AnsiForm ToAnsi(const wchar_t* text, char* area, int areaSize);
