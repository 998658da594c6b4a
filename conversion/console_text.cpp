#include "conversion/console_text.h"

#include <cstring>
#include <string>

#include "conversion/request_platform.h"
#include "conversion/text_area.h"
#include "conversion/whole_characters.h"

namespace {

bool IsLineEnd(char value)
{
    return value == '\r' || value == '\n';
}

// Where the character at `at` of `text`, in UTF-8, ends; a character the
// area's end cut short ends there too.
std::size_t NextCharacter(const char* text, std::size_t length, std::size_t at)
{
    std::size_t character = CharacterLength(text + at, length - at, true);
    return character ? at + character : length;
}

}  // namespace

ConsoleText::ConsoleText(char* area, std::size_t areaSize, bool utf8)
    : area_(area), areaSize_(areaSize), utf8_(utf8)
{
    length_ = areaSize == 0 ? 0 : strnlen(area, areaSize - 1);
    lineStart_ = cursor_ = changedFrom_ = length_;
}

void ConsoleText::Take(const char* piece, std::size_t length)
{
    std::size_t at = 0;
    // A character begun in an earlier piece; the bytes it did not take are
    // taken again below. No trail byte is a CR or LF in any code page.
    while (partialLength_ > 0 && at < length) {
        if (IsLineEnd(piece[at])) {
            CutCharacter();
            break;
        }
        partial_[partialLength_++] = piece[at++];
        std::size_t whole = CharacterLength(partial_, partialLength_, utf8_);
        if (whole > 0) {
            at -= partialLength_ - whole;
            partialLength_ = 0;
            TakeCharacters(partial_, whole);
        }
    }

    while (at < length) {
        char next = piece[at];
        if (carriageReturn_) {
            carriageReturn_ = false;
            if (next == '\n') {
                EndLine("\r\n", 2);
                ++at;
                continue;
            }
            cursor_ = lineStart_;
        }
        if (next == '\r') {
            carriageReturn_ = true;
            ++at;
        } else if (next == '\n') {
            EndLine("\n", 1);
            ++at;
        } else {
            std::size_t end = at;
            while (end < length && !IsLineEnd(piece[end]))
                ++end;
            std::size_t whole = at;
            while (std::size_t character = CharacterLength(piece + whole, end - whole, utf8_))
                whole += character;
            TakeCharacters(piece + at, whole - at);
            if (whole < end && end < length) {
                CutCharacter();
            } else if (whole < end) {
                partialLength_ = end - whole;
                std::memcpy(partial_, piece + whole, partialLength_);
            }
            at = end;
        }
    }
}

void ConsoleText::End()
{
    carriageReturn_ = false;
    if (partialLength_ > 0)
        CutCharacter();
}

// Characters written where the cursor is take the places of as many
// characters of the line as there are, whatever their lengths in bytes.
void ConsoleText::TakeCharacters(const char* bytes, std::size_t length)
{
    // ASCII is the same in UTF-8 and in every ANSI code page.
    std::string converted;
    if (Utf8Bound(bytes, length) != length) {
        AppendAnsiAsUtf8(converted, bytes, length);
        bytes = converted.data();
        length = converted.size();
    }
    std::size_t replacedEnd = cursor_;
    for (std::size_t at = 0; at < length && replacedEnd < length_;) {
        at = NextCharacter(bytes, length, at);
        replacedEnd = NextCharacter(area_, length_, replacedEnd);
    }
    cursor_ = Put(cursor_, replacedEnd - cursor_, bytes, length);
}

// The rest of the line stays where the cursor left it; the next line starts
// behind it.
void ConsoleText::EndLine(const char* lineEnd, std::size_t length)
{
    lineStart_ = cursor_ = Put(length_, 0, lineEnd, length);
}

void ConsoleText::CutCharacter()
{
    partialLength_ = 0;
    TakeCharacters("?", 1);
}

// Returns where the bytes put end, or the area's end if they were cut.
std::size_t ConsoleText::Put(std::size_t at, std::size_t replaced, const char* bytes,
                             std::size_t length)
{
    length_ = ReplaceText(area_, areaSize_, length_, at, replaced, bytes, length);
    if (at < changedFrom_)
        changedFrom_ = at;
    return at + length < length_ ? at + length : length_;
}
