#include "conversion/text_area.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(TextArea, AppendsBehindWhatIsThere)
{
    char area[16] = "abc";
    EXPECT_TRUE(AppendText(area, "def"));
    EXPECT_STREQ(area, "abcdef");
}

TEST(TextArea, ExactFitIsNotACut)
{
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
    EXPECT_FALSE(AppendText(area, 8, L"defghij"));
    EXPECT_EQ(std::wstring(area), L"abcdefg");
    EXPECT_EQ(storage[8], L'#');
}

TEST(TextArea, FullAreaTakesNothingMore)
{
    char area[4] = "abc";
    EXPECT_FALSE(AppendText(area, "d"));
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
    EXPECT_TRUE(AppendText(area, sizeof area, "ab", 10));
    EXPECT_STREQ(area, "xab");
}

TEST(TextArea, CopyReplacesEarlierText)
{
    char area[16] = "a longer text";
    EXPECT_TRUE(CopyText(area, "short"));
    EXPECT_STREQ(area, "short");
}
