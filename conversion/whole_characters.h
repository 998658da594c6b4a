#pragma once

#include <cstddef>

// The length of the character that `text` starts with, a stretch of the
// converter's output in the ANSI code page that starts on a character; 0
// while its last bytes have not come yet. In a double-byte code page that is
// a lead byte (IsLeadByte) with nothing after it; in UTF-8 (`utf8`), the
// start of a sequence that can still become a character. Bytes that can
// become none make a character of their own, so none is held for ever.
std::size_t CharacterLength(const char* text, std::size_t length, bool utf8);

// The most bytes a character of any ANSI code page takes in UTF-8 for each
// byte it takes there: three (a euro sign of code page 1252, or U+FFFD for a
// byte that is no character); ASCII stays one byte.
constexpr std::size_t kUtf8PerAnsiByte = 3;

// The most bytes `length` bytes of text in the ANSI code page take in UTF-8.
std::size_t Utf8Bound(const char* text, std::size_t length);
