#include "conversion/whole_characters.h"

#include "conversion/request_platform.h"

namespace {

std::size_t WholeDoubleByteCharacters(const char* text, std::size_t length)
{
    std::size_t whole = 0;
    while (whole < length) {
        if (!IsLeadByte(text[whole]))
            ++whole;
        else if (whole + 1 < length)
            whole += 2;
        else
            break;
    }
    return whole;
}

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

// A sequence is at most 4 bytes: only a lead followed by at most 2
// continuation bytes, at the end, can start one that has not ended yet.
std::size_t WholeUtf8Characters(const char* text, std::size_t length)
{
    std::size_t lead = length;
    while (lead > 0 && length - lead < 3 && IsContinuation(Byte(text, lead - 1)))
        --lead;
    if (lead == 0)
        return length;
    --lead;
    std::size_t needed = SequenceLength(Byte(text, lead));
    std::size_t have = length - lead;
    bool unfinished =
        have < needed && (have < 2 || MayFollow(Byte(text, lead), Byte(text, lead + 1)));
    return unfinished ? lead : length;
}

}  // namespace

std::size_t WholeCharacters(const char* text, std::size_t length, bool utf8)
{
    return utf8 ? WholeUtf8Characters(text, length) : WholeDoubleByteCharacters(text, length);
}
