/*
 * Checks the functions that append, copy and replace text in fixed-size character areas. Appending
 * and copying report true when the whole text fitted, and appending reports false when it was cut.
 * Replacing returns the new text length instead. In each test the terminating zero counts towards
 * the area's size, so an area of 8 holds at most 7 characters.
 */
#include "conversion/text_area.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "row_name.h"

TEST(TextArea, AppendsBehindWhatIsThere)
{
    char area[16] = "abc";
    EXPECT_TRUE(AppendText(area, "def"));
    EXPECT_STREQ(area, "abcdef");
}

TEST(TextArea, ExactFitIsNotACut)
{
    // Three characters, three more and the zero fill all 7 bytes.
    char area[7] = "abc";
    EXPECT_TRUE(AppendText(area, "def"));
    EXPECT_STREQ(area, "abcdef");
}

TEST(TextArea, CutsAtTheEndAndStaysTerminated)
{
    // A sentinel behind the area shows that nothing is written past it.
    char storage[9];
    std::memset(storage, '#', sizeof storage);
    char* area = storage;
    std::strcpy(area, "abc");
    EXPECT_FALSE(AppendText(area, 8, "defghij"));
    EXPECT_STREQ(area, "abcdefg");
    EXPECT_EQ(storage[8], '#');
}

TEST(TextArea, WideTextCutsAtTheEndAndStaysTerminated)
{
    wchar_t storage[9];
    for (wchar_t& unit : storage)
        unit = L'#';
    wchar_t* area = storage;
    area[0] = L'\0';
    EXPECT_TRUE(AppendText(area, 8, L"abc"));
    // The size counts wchar_t units, not bytes: after "abc", four more units and the zero fill the
    // 8.
    EXPECT_FALSE(AppendText(area, 8, L"defghij"));
    EXPECT_EQ(std::wstring(area), L"abcdefg");
    EXPECT_EQ(storage[8], L'#');
}

TEST(TextArea, FullAreaTakesNothingMore)
{
    char area[4] = "abc";
    EXPECT_FALSE(AppendText(area, "d"));
    // An empty text loses nothing, so even a full area reports success.
    EXPECT_TRUE(AppendText(area, ""));
    EXPECT_STREQ(area, "abc");
}

TEST(TextArea, LengthLimitedAppendTakesOnlyThePrefix)
{
    char area[16] = "";
    EXPECT_TRUE(AppendText(area, sizeof area, "C:\\a.wave", 4));
    EXPECT_STREQ(area, "C:\\a");
}

TEST(TextArea, LengthLimitStopsAtTheZero)
{
    char area[16] = "x";
    // The limit of 10 is only an upper bound; reading ends at the zero after "ab".
    EXPECT_TRUE(AppendText(area, sizeof area, "ab", 10));
    EXPECT_STREQ(area, "xab");
}

TEST(TextArea, CopyReplacesEarlierText)
{
    char area[16] = "a longer text";
    EXPECT_TRUE(CopyText(area, "short"));
    EXPECT_STREQ(area, "short");
}

namespace {

struct ReplaceCase {
    const char* name;
    std::size_t at;
    std::size_t replaced;
    const char* text;
    const char* result;  // in an area of 8 bytes that holds "abcdef"
};

// GoogleTest finds this by argument lookup and prints the row's name in failures.
void PrintTo(const ReplaceCase& row, std::ostream* out)
{
    *out << row.name;
}

class TextAreaReplace : public testing::TestWithParam<ReplaceCase> {};

}  // namespace

TEST_P(TextAreaReplace, MovesWhatFollowsAndNeverWritesPastTheArea)
{
    const ReplaceCase& c = GetParam();
    char storage[9];
    std::memset(storage, '#', sizeof storage);
    std::strcpy(storage, "abcdef");
    // The 8 is the area's size, the 6 the length of "abcdef".
    std::size_t length =
        ReplaceText(storage, 8, 6, c.at, c.replaced, c.text, std::strlen(c.text));
    EXPECT_STREQ(storage, c.result);
    EXPECT_EQ(length, std::strlen(c.result));
    EXPECT_EQ(storage[8], '#');
}

// In LongerCutsWhatFollows, "a", "XYZW" and "cdef" would need 9 characters, so the tail loses
// "ef". Position 9 is taken as 6, and replacing 9 from position 4 removes just "ef".
INSTANTIATE_TEST_SUITE_P(
    Cases, TextAreaReplace,
    testing::Values(ReplaceCase{"SameLength", 1, 2, "XY", "aXYdef"},
                    ReplaceCase{"Shorter", 1, 3, "X", "aXef"},
                    ReplaceCase{"Longer", 1, 2, "XYZ", "aXYZdef"},
                    ReplaceCase{"LongerCutsWhatFollows", 1, 1, "XYZW", "aXYZWcd"},
                    ReplaceCase{"TextItselfCut", 2, 0, "0123456", "ab01234"},
                    ReplaceCase{"AtTheEnd", 6, 0, "g", "abcdefg"},
                    ReplaceCase{"PastTheEndIsTheEnd", 9, 4, "g", "abcdefg"},
                    ReplaceCase{"MoreReplacedThanThere", 4, 9, "X", "abcdX"}),
    RowName());
