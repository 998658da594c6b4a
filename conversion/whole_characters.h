#pragma once

#include <cstddef>

// The length of the whole characters at the start of `text`, a piece of
// the converter's output in the ANSI code page that starts on a character:
// a character whose last bytes have not come yet waits for the next piece.
// In a double-byte code page that is a lead byte (IsLeadByte) at the end;
// in UTF-8 (`utf8`), the start of a sequence that can still become a
// character. Bytes that can become none are whole, so none is held for ever.
std::size_t WholeCharacters(const char* text, std::size_t length, bool utf8);
