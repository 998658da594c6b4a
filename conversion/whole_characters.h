#pragma once

#include <cstddef>

// The length of the character that `text` starts with, a stretch of the
// converter's output in the ANSI code page that starts on a character; 0
// while its last bytes have not come yet. In a double-byte code page that is
// a lead byte (IsLeadByte) with nothing after it; in UTF-8 (`utf8`), the
// start of a sequence that can still become a character. Bytes that can
// become none make a character of their own, so none is held for ever.
std::size_t CharacterLength(const char* text, std::size_t length, bool utf8);
