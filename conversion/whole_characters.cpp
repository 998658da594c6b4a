#include "conversion/whole_characters.h"

#include "conversion/request_platform.h"

namespace {

unsigned char Byte(const char* text, std::size_t at)
{
    return static_cast<unsigned char>(text[at]);
}

// How many bytes the UTF-8 sequence led by `lead` has; 0 for a byte that
// leads none (a continuation byte, or one no character starts with).
std::size_t SequenceLength(unsigned char lead)
{
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// Whether `second` may follow `lead`: beside the continuation bytes'
// range, these leads exclude what would be too long a form of a shorter
// character, a surrogate, or a character past U+10FFFF.
bool MayFollow(unsigned char lead, unsigned char second)
{
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead == 0xE0)
        low = 0xA0;
    else if (lead == 0xED)
        high = 0x9F;
    else if (lead == 0xF0)
        low = 0x90;
    else if (lead == 0xF4)
        high = 0x8F;
    return second >= low && second <= high;
}

bool IsContinuation(unsigned char value)
{
    return value >= 0x80 && value <= 0xBF;
}

// A lead byte followed by a byte that cannot continue its sequence is a
// character of its own, shown as the code page shows a broken one.
std::size_t Utf8CharacterLength(const char* text, std::size_t length)
{
    std::size_t needed = SequenceLength(Byte(text, 0));
    if (needed == 0)
        return 1;
    for (std::size_t at = 1; at < needed; ++at) {
        if (at == length)
            return 0;
        unsigned char next = Byte(text, at);
        if (at == 1 ? !MayFollow(Byte(text, 0), next) : !IsContinuation(next))
            return at;
    }
    return needed;
}

}  // namespace

std::size_t CharacterLength(const char* text, std::size_t length, bool utf8)
{
    if (length == 0)
        return 0;
    if (utf8)
        return Utf8CharacterLength(text, length);
    if (!IsLeadByte(text[0]))
        return 1;
    return length < 2 ? 0 : 2;
}

std::size_t Utf8Bound(const char* text, std::size_t length)
{
    std::size_t bound = length;
    for (std::size_t at = 0; at < length; ++at)
        if (Byte(text, at) >= 0x80)
            bound += kUtf8PerAnsiByte - 1;
    return bound;
}
