#include "conversion/console_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "conversion/whole_characters.h"
#include "fake_request_platform.h"
#include "row_name.h"

namespace {

enum class CodePage { Western, Japanese, Utf8 };

// The report's start, which the output goes behind and never changes.
const std::string kHead = "head\r\n ";

struct ConsoleCase {
    const char* name;
    CodePage page;
    std::string output;  // in the code page
    std::string shown;   // behind the head, in UTF-8
};

void PrintTo(const ConsoleCase& row, std::ostream* out)
{
    *out << row.name;
}

class ConsoleOutput : public testing::TestWithParam<ConsoleCase> {
protected:
    void SetUp() override
    {
        ResetFake();
        Fake().doubleByte = GetParam().page == CodePage::Japanese;
        Fake().utf8 = Utf8();
    }

    bool Utf8() const { return GetParam().page == CodePage::Utf8; }

    std::string Shown(const std::vector<std::string>& pieces)
    {
        const std::string& output = GetParam().output;
        std::vector<char> area(kHead.size() + Utf8Bound(output.data(), output.size()) + 1);
        std::memcpy(area.data(), kHead.c_str(), kHead.size() + 1);
        ConsoleText text(area.data(), area.size(), Utf8());
        for (const std::string& piece : pieces)
            text.Take(piece.data(), piece.size());
        text.End();
        EXPECT_EQ(text.Length(), std::strlen(area.data()));
        return area.data();
    }
};

std::string Rewritten(std::size_t width, std::size_t times)
{
    std::string output;
    for (std::size_t i = 0; i < times; ++i)
        output += (i ? "\r" : "") + std::string(width, static_cast<char>('a' + i));
    return output;
}

}  // namespace

TEST_P(ConsoleOutput, ShowsEachLineInItsLastStateHoweverSplit)
{
    const ConsoleCase& c = GetParam();
    std::string expected = kHead + c.shown;
    EXPECT_EQ(Shown({c.output}), expected);
    for (std::size_t cut = 1; cut < c.output.size(); ++cut)
        EXPECT_EQ(Shown({c.output.substr(0, cut), c.output.substr(cut)}), expected)
            << "cut after " << cut;
    std::vector<std::string> bytes;
    for (char byte : c.output)
        bytes.emplace_back(1, byte);
    EXPECT_EQ(Shown(bytes), expected) << "byte by byte";
}

// What the pane relies on: the text before ChangedFrom is as it was when it
// last looked, and the text before LineStart never changes again.
TEST_P(ConsoleOutput, SaysWhereItChanged)
{
    const std::string& output = GetParam().output;
    std::vector<char> area(Utf8Bound(output.data(), output.size()) + 1, '\0');
    ConsoleText text(area.data(), area.size(), Utf8());
    std::string seen;
    std::size_t lineStart = 0;
    for (std::size_t at = 0; at < output.size(); ++at) {
        text.Take(&output[at], 1);
        std::string now = area.data();
        std::size_t changed = text.ChangedFrom();
        ASSERT_LE(changed, now.size());
        ASSERT_GE(changed, lineStart) << "after byte " << at;
        ASSERT_EQ(now.substr(0, changed), seen.substr(0, changed)) << "after byte " << at;
        if (changed == now.size()) {
            ASSERT_EQ(now, seen) << "after byte " << at;
        }
        ASSERT_EQ(now.substr(0, lineStart), seen.substr(0, lineStart));
        text.MarkSeen();
        seen = now;
        lineStart = text.LineStart();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, ConsoleOutput,
    testing::Values(
        ConsoleCase{"Nothing", CodePage::Western, "", ""},
        ConsoleCase{"LinesStayAsTheyAre", CodePage::Western, "one\r\ntwo\r\n", "one\r\ntwo\r\n"},
        ConsoleCase{"LoneLineFeedStays", CodePage::Western, "one\ntwo\n\r\n", "one\ntwo\n\r\n"},
        ConsoleCase{"RewriteOfTheSameLength", CodePage::Western,
                    "Progress: 15.1 s\rProgress: 15.2 s\rProgress: 15.3 s", "Progress: 15.3 s"},
        ConsoleCase{"ShorterRewriteLeavesTheRest", CodePage::Western, "long line\rab", "abng line"},
        ConsoleCase{"LongerRewrite", CodePage::Western, "ab\rwxyz", "wxyz"},
        ConsoleCase{"LineEndAfterTheRest", CodePage::Western, "12345\rab\r\nc", "ab345\r\nc"},
        ConsoleCase{"LoneLineFeedAfterARewrite", CodePage::Western, "abc\rx\nd", "xbc\nd"},
        ConsoleCase{"ReturnsInARow", CodePage::Western, "abc\r\rx\r\r\n", "xbc\r\n"},
        ConsoleCase{"ReturnAtTheEnd", CodePage::Western, "abc\r", "abc"},
        ConsoleCase{"ReturnAlone", CodePage::Western, "\r", ""},
        ConsoleCase{"OnlyTheLastLineGoesBack", CodePage::Western, "one\r\n50%\r100%\r\ndone",
                    "one\r\n100%\r\ndone"},
        ConsoleCase{"ReturnAfterALoneLineFeed", CodePage::Western, "one\ntwo\rT", "one\nTwo"},
        // Code page 1252: each byte a character, "\u201A\u00A0".
        ConsoleCase{"WesternBytesAreCharacters", CodePage::Western, "\x82\xA0\rx", "x\xC2\xA0"},
        ConsoleCase{"WesternUpperHalf", CodePage::Western, "\x80 caf\xE9 \x9F\xFF",
                    "\xE2\x82\xAC caf\xC3\xA9 \xC5\xB8\xC3\xBF"},
        ConsoleCase{"LongLineRewritten", CodePage::Western, Rewritten(700, 3), std::string(700, 'c')},
        // Code page 932: characters, not bytes, are overwritten; "\u3042\u3044",
        // "\uFF42".
        ConsoleCase{"OneByteOverTwo", CodePage::Japanese, "\x82\xA0\x82\xA2\rx",
                    "x\xE3\x81\x84"},
        ConsoleCase{"TwoBytesOverOne", CodePage::Japanese, "abc\r\x82\xA0", "\xE3\x81\x82" "bc"},
        ConsoleCase{"SecondByteLikeALeadByte", CodePage::Japanese, "\x82\x82\x82\x82\rx",
                    "x\xEF\xBD\x82"},
        ConsoleCase{"HalfWidthKatakana", CodePage::Japanese, "\xB1\x82\xA0\xB2",
                    "\xEF\xBD\xB1\xE3\x81\x82\xEF\xBD\xB2"},
        ConsoleCase{"LeadByteBeforeTheLineEnd", CodePage::Japanese, "a\x82\r\nb", "a?\r\nb"},
        ConsoleCase{"LeadByteBeforeAReturn", CodePage::Japanese, "ab\x82\rx", "xb?"},
        ConsoleCase{"LeadByteAtTheEnd", CodePage::Japanese, "a\x82", "a?"},
        // UTF-8.
        ConsoleCase{"OneByteOverThree", CodePage::Utf8, "\xE2\x82\xAC\xE2\x82\xAC\rx",
                    "x\xE2\x82\xAC"},
        ConsoleCase{"FourBytesOverOne", CodePage::Utf8, "ab\r\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80" "b"},
        ConsoleCase{"BrokenSequenceReplaced", CodePage::Utf8, "\xE2\x82" "a\x80",
                    "\xEF\xBF\xBD" "a\xEF\xBF\xBD"},
        ConsoleCase{"UnfinishedBeforeTheLineEnd", CodePage::Utf8, "\xE2\x82\r\nb", "?\r\nb"},
        ConsoleCase{"UnfinishedAtTheEnd", CodePage::Utf8, "a\xF0\x9F\x98", "a?"}),
    RowName());

// Output cut by the area's end, as the report area would cut it: the text
// stays within the area and terminated, and a rewrite still works there.
TEST(ConsoleOutputArea, CutAtTheAreaEnd)
{
    ResetFake();
    char storage[9];
    std::memset(storage, '#', sizeof storage);
    storage[0] = '\0';
    ConsoleText text(storage, 8, false);
    text.Take("0123456789", 10);
    EXPECT_STREQ(storage, "0123456");
    text.Take("\rab\r\nc", 6);
    text.End();
    EXPECT_STREQ(storage, "ab23456");
    EXPECT_EQ(text.Length(), 7u);
    EXPECT_EQ(storage[8], '#');
}
