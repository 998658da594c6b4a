#include "conversion/utf8_text.h"

#include <gtest/gtest.h>

#include <string>

#include "row_name.h"

namespace {

// A name as the platform spells it, in UTF-16 units (or UTF-32 where
// wchar_t is 32 bits wide), and its UTF-8.
struct Utf8Case {
    const char* name;
    std::wstring text;
    std::string utf8;
};

void PrintTo(const Utf8Case& row, std::ostream* out)
{
    *out << row.name;
}

class Utf8Text : public testing::TestWithParam<Utf8Case> {};

std::wstring Units(std::initializer_list<unsigned> units)
{
    std::wstring text;
    for (unsigned unit : units)
        text += static_cast<wchar_t>(unit);
    return text;
}

}  // namespace

TEST_P(Utf8Text, SpellsEachCharacterOfTheName)
{
    EXPECT_EQ(Utf8(GetParam().text), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Names, Utf8Text,
    testing::Values(
        Utf8Case{"Empty", L"", ""},
        Utf8Case{"Ascii", L"C:\\tapes\\a.wav", "C:\\tapes\\a.wav"},
        // Two bytes each, up to U+07FF.
        Utf8Case{"LatinWithMacron", L"\x0101.wav", "\xC4\x81.wav"},
        Utf8Case{"LastOfTwoBytes", Units({0x7FF}), "\xDF\xBF"},
        // Three: the euro sign, katakana, the last before the surrogates and
        // the first after them.
        Utf8Case{"EuroSign", L"\x20AC", "\xE2\x82\xAC"},
        Utf8Case{"Katakana", L"\x30C6\x30FC\x30D7", "\xE3\x83\x86\xE3\x83\xBC\xE3\x83\x97"},
        Utf8Case{"AroundTheSurrogates", Units({0xD7FF, 0xE000}), "\xED\x9F\xBF\xEE\x80\x80"},
        Utf8Case{"LastOfTheBasicPlane", Units({0xFFFF}), "\xEF\xBF\xBF"},
        // A pair of surrogates is one character of four bytes.
        Utf8Case{"SurrogatePair", Units({0xD83C, 0xDFB5}), "\xF0\x9F\x8E\xB5"},
        Utf8Case{"LastSurrogatePair", Units({0xDBFF, 0xDFFF}), "\xF4\x8F\xBF\xBF"},
        // As the compiler spells it: a pair, or one unit of 32 bits.
        Utf8Case{"CharacterPastTheBasicPlane", L"x\U0001F3B5", "x\xF0\x9F\x8E\xB5"},
        // Half a pair is no character: U+FFFD, and what follows stays.
        Utf8Case{"LoneHighSurrogate", Units({'a', 0xD83C, 'b'}), "a\xEF\xBF\xBD" "b"},
        Utf8Case{"LoneLowSurrogate", Units({'a', 0xDFB5}), "a\xEF\xBF\xBD"},
        Utf8Case{"HighSurrogateAtTheEnd", Units({0xD83C}), "\xEF\xBF\xBD"},
        Utf8Case{"TwoHighSurrogates", Units({0xD83C, 0xD83C, 0xDFB5}),
                 "\xEF\xBF\xBD\xF0\x9F\x8E\xB5"}),
    RowName());
