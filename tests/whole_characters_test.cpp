#include "conversion/whole_characters.h"

#include <gtest/gtest.h>

#include <string>

#include "fake_request_platform.h"
#include "row_name.h"

namespace {

std::size_t LengthOf(const std::string& bytes, bool utf8)
{
    return CharacterLength(bytes.data(), bytes.size(), utf8);
}

// Every character, split after each of its bytes: it waits until its last
// byte has come, and takes nothing of what follows.
struct SplitCase {
    const char* name;
    std::string character;
};

void PrintTo(const SplitCase& row, std::ostream* out)
{
    *out << row.name;
}

class Utf8Split : public testing::TestWithParam<SplitCase> {};

}  // namespace

TEST_P(Utf8Split, HoldsBackACharacterUntilItsLastByte)
{
    const std::string& character = GetParam().character;
    for (std::size_t cut = 1; cut < character.size(); ++cut)
        EXPECT_EQ(LengthOf(character.substr(0, cut), true), 0u) << "cut after " << cut;
    EXPECT_EQ(LengthOf(character, true), character.size());
    EXPECT_EQ(LengthOf(character + "c", true), character.size());
}

INSTANTIATE_TEST_SUITE_P(
    Characters, Utf8Split,
    testing::Values(SplitCase{"OneByte", "a"},
                    SplitCase{"TwoBytes", "\xC3\xA9"},            // U+00E9
                    SplitCase{"ThreeBytes", "\xE2\x82\xAC"},      // U+20AC
                    SplitCase{"ThreeBytesLowest", "\xE0\xA0\x80"},  // U+0800
                    SplitCase{"ThreeBytesBelowSurrogates", "\xED\x9F\xBF"},  // U+D7FF
                    SplitCase{"FourBytes", "\xF0\x9F\x98\x80"},  // U+1F600
                    SplitCase{"FourBytesHighest", "\xF4\x8F\xBF\xBF"}),  // U+10FFFF
    RowName());

namespace {

struct BytesCase {
    const char* name;
    std::string bytes;
    std::size_t length;  // of the first character; 0: it waits for more
};

void PrintTo(const BytesCase& row, std::ostream* out)
{
    *out << row.name;
}

class Utf8Bytes : public testing::TestWithParam<BytesCase> {};

}  // namespace

// Bytes that can start no character are characters of their own at once:
// nothing that can never end is held.
TEST_P(Utf8Bytes, HoldsOnlyWhatCanStillEnd)
{
    EXPECT_EQ(LengthOf(GetParam().bytes, true), GetParam().length);
}

INSTANTIATE_TEST_SUITE_P(
    Pieces, Utf8Bytes,
    testing::Values(BytesCase{"Empty", "", 0},
                    BytesCase{"LeadAlone", "\xE2", 0},
                    BytesCase{"ContinuationAlone", "\x80\x80", 1},
                    BytesCase{"LeadOfNone", "\xFF\x80", 1},
                    BytesCase{"LeadOfNoneF8", "\xF8\x80", 1},
                    BytesCase{"OverlongTwoByteLead", "\xC0\x80", 1},
                    BytesCase{"OverlongTwoByteLeadC1", "\xC1\x80", 1},
                    BytesCase{"OverlongThreeBytes", "\xE0\x80", 1},
                    BytesCase{"Surrogate", "\xED\xA0", 1},
                    BytesCase{"OverlongFourBytes", "\xF0\x80", 1},
                    BytesCase{"PastTheLastCharacter", "\xF4\x90", 1},
                    BytesCase{"LeadOfPastTheLast", "\xF5\x80", 1},
                    BytesCase{"BrokenByText", "\xE2\x82" "a", 2},
                    BytesCase{"BrokenByALead", "\xE2\xE2", 1},
                    BytesCase{"UnfinishedFourBytes", "\xF0\x9F\x98", 0},
                    BytesCase{"FourBytesBrokenAtTheLast", "\xF0\x9F\x98" "a", 3}),
    RowName());

namespace {

class DoubleByte : public testing::Test {
protected:
    void SetUp() override
    {
        ResetFake();
        Fake().doubleByte = true;
    }
};

}  // namespace

// Code page 932: a lead byte waits for its second byte, whatever that is.
TEST_F(DoubleByte, LeadByteWaitsForItsSecondByte)
{
    EXPECT_EQ(LengthOf("\x82", false), 0u);
    EXPECT_EQ(LengthOf("\x82\xA0", false), 2u);
    // The second byte of a pair may have a lead byte's value.
    EXPECT_EQ(LengthOf("\x82\x82\x82", false), 2u);
    EXPECT_EQ(LengthOf("a\x82", false), 1u);
    EXPECT_EQ(LengthOf("\xA0\xFF", false), 1u);
    EXPECT_EQ(LengthOf("", false), 0u);
}

// Code page 1252 has no lead bytes; UTF-8's rule is not applied.
TEST(SingleByte, HoldsNothing)
{
    ResetFake();
    EXPECT_EQ(LengthOf("\x82", false), 1u);
    EXPECT_EQ(LengthOf("\xE2\x82", false), 1u);
}
