#include "conversion/whole_characters.h"

#include <gtest/gtest.h>

#include <string>

#include "fake_request_platform.h"
#include "row_name.h"

namespace {

std::size_t WholeOf(const std::string& bytes, bool utf8)
{
    return WholeCharacters(bytes.data(), bytes.size(), utf8);
}

// Every character, split after each of its bytes, behind "ab": all but the
// last split hold the character back whole, until its last byte has come.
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
        EXPECT_EQ(WholeOf("ab" + character.substr(0, cut), true), 2u) << "cut after " << cut;
    EXPECT_EQ(WholeOf("ab" + character, true), 2 + character.size());
    EXPECT_EQ(WholeOf(character + "c", true), character.size() + 1);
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
    std::size_t whole;
};

void PrintTo(const BytesCase& row, std::ostream* out)
{
    *out << row.name;
}

class Utf8Bytes : public testing::TestWithParam<BytesCase> {};

}  // namespace

// Bytes that can start no character are shown at once: nothing that can
// never end is held.
TEST_P(Utf8Bytes, HoldsOnlyWhatCanStillEnd)
{
    EXPECT_EQ(WholeOf(GetParam().bytes, true), GetParam().whole);
}

INSTANTIATE_TEST_SUITE_P(
    Pieces, Utf8Bytes,
    testing::Values(BytesCase{"Empty", "", 0},
                    BytesCase{"LeadAlone", "\xE2", 0},
                    BytesCase{"ContinuationAlone", "\x80", 1},
                    BytesCase{"ContinuationsAfterText", "a\x80\x80\x80", 4},
                    BytesCase{"FourContinuations", "\x80\x80\x80\x80", 4},
                    BytesCase{"LeadOfNone", "a\xFF", 2},
                    BytesCase{"LeadOfNoneF8", "a\xF8\x80", 3},
                    BytesCase{"OverlongTwoByteLead", "a\xC0", 2},
                    BytesCase{"OverlongTwoByteLeadC1", "a\xC1", 2},
                    BytesCase{"OverlongThreeBytes", "a\xE0\x80", 3},
                    BytesCase{"Surrogate", "a\xED\xA0", 3},
                    BytesCase{"OverlongFourBytes", "a\xF0\x80", 3},
                    BytesCase{"PastTheLastCharacter", "a\xF4\x90", 3},
                    BytesCase{"LeadOfPastTheLast", "a\xF5", 2},
                    BytesCase{"BrokenByText", "\xE2\x82" "a", 3},
                    BytesCase{"LeadAfterALead", "\xE2\xE2", 1},
                    BytesCase{"WholeThenLead", "\xC3\xA9\xF0\x9F", 2},
                    // A character that came whole after one left unfinished.
                    BytesCase{"UnfinishedThenWhole", "\xE2\x82\xC3\xA9", 4}),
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
TEST_F(DoubleByte, HoldsBackALeadByteAtTheEndOnly)
{
    EXPECT_EQ(WholeOf("ab\x82", false), 2u);
    EXPECT_EQ(WholeOf("ab\x82\xA0", false), 4u);
    EXPECT_EQ(WholeOf("\x82\xA0\xE0", false), 2u);
    // The second byte of a pair may have a lead byte's value.
    EXPECT_EQ(WholeOf("\x82\x82", false), 2u);
    EXPECT_EQ(WholeOf("\x82\x82\x82", false), 2u);
    EXPECT_EQ(WholeOf("\xA0\xFF", false), 2u);
    EXPECT_EQ(WholeOf("", false), 0u);
}

// Code page 1252 has no lead bytes; UTF-8's rule is not applied.
TEST(SingleByte, HoldsNothing)
{
    ResetFake();
    EXPECT_EQ(WholeOf("ab\x82", false), 3u);
    EXPECT_EQ(WholeOf("ab\xE2\x82", false), 4u);
}
