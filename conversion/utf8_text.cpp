/*
 * Walks the wide string one unit at a time, joins each surrogate pair into one code point, and has
 * AppendCodePoint write the result as one to four bytes.
 */
#include "conversion/utf8_text.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char32_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char32_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Callers pass no surrogate and nothing above 0x10FFFF, the most the four-byte form is meant for.
void AppendCodePoint(std::string& text, char32_t code)
{
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        // For example, U+20AC becomes E2 82 AC.
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (code >> 18));
        text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace

std::string Utf8(const std::wstring& text)
{
    std::string utf8;
    utf8.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        char32_t unit = static_cast<char32_t>(text[at]);
        if (IsHighSurrogate(unit) && at + 1 < text.size() &&
            IsLowSurrogate(static_cast<char32_t>(text[at + 1]))) {
            // Steps past the low half, or the loop would next take it for a lone one.
            char32_t low = static_cast<char32_t>(text[++at]);
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
            AppendCodePoint(utf8, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit) || unit > 0x10FFFF) {
            // A unit above 0x10FFFF can come only from a 32-bit wchar_t.
            AppendCodePoint(utf8, kReplacement);
        } else {
            AppendCodePoint(utf8, unit);
        }
    }
    return utf8;
}
