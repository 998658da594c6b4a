#pragma once

#include "conversion/text_area.h"

// The converter receives its arguments in the ANSI code page, which lacks
// most of the characters a Unicode name may hold, and a path there has at
// most 259 bytes.

// How the user's text came out in the ANSI code page.
enum class AnsiForm {
    Exact,        // every character as it was, in at most 259 bytes
    Unsupported,  // the code page lacks one: a look-alike or '?' would stand in
    TooLong,      // more than 259 bytes: it would have to be cut
};

// One path as the user gave it, read and converted once: its bytes in the
// ANSI code page, empty unless the form is Exact, and that form.
struct PathField {
    char text[kPathSize];
    AnsiForm form;
};
