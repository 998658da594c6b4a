#include "conversion/command_line.h"

#include <gtest/gtest.h>

#include <string>

#include "conversion/loader_table.h"
#include "fake_request_platform.h"
#include "row_name.h"

namespace {

struct CommandCase {
    int row;
    const char* source;
    const char* destination;
    const char* expected;
};

class CommandLine : public testing::TestWithParam<CommandCase> {
protected:
    void SetUp() override { ResetFake(); }
};

}  // namespace

TEST_P(CommandLine, IsProgramSwitchAndBothPathsQuoted)
{
    const CommandCase& c = GetParam();
    char commandLine[kCommandLineSize];
    EXPECT_TRUE(BuildCommandLine(LoaderTable[c.row].switchText, c.source, c.destination, commandLine));
    EXPECT_STREQ(commandLine, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CommandLine,
    testing::Values(
        CommandCase{18, "C:\\tapes\\game.wav", "C:\\tapes\\game.cdt",
                    "varkelto.exe /slock1 \"C:\\tapes\\game.wav\" \"C:\\tapes\\game.cdt\""},
        // Row 0 has no switch: two spaces before the source.
        CommandCase{0, "a.wav", "b.cdt", "varkelto.exe  \"a.wav\" \"b.cdt\""},
        CommandCase{16, "a.wav", "b.cdt", "varkelto.exe /slauto \"a.wav\" \"b.cdt\""},
        // Paths go in exactly as given, blanks and all.
        CommandCase{6, "  x y.wav ", " not a path\t", "varkelto.exe /specvar3 \"  x y.wav \" \" not a path\t\""},
        CommandCase{21, "\\\\server\\share\\t.voc", "C:\\out dir\\t.tzx",
                    "varkelto.exe /slock4 \"\\\\server\\share\\t.voc\" \"C:\\out dir\\t.tzx\""}));

namespace {

// One path in either field, and how it stands between its quotation marks.
struct BackslashCase {
    const char* name;
    bool doubleByte;  // code page 932, else 1252
    const char* path;
    const char* quoted;
};

class TrailingBackslashes : public testing::TestWithParam<BackslashCase> {
protected:
    void SetUp() override { ResetFake(); }
};

}  // namespace

// The C runtime gives n backslashes for 2n before a quotation mark, and
// takes backslashes anywhere else as they are.
TEST_P(TrailingBackslashes, AreDoubledBeforeTheClosingQuotationMark)
{
    const BackslashCase& c = GetParam();
    Fake().doubleByte = c.doubleByte;
    char commandLine[kCommandLineSize];
    EXPECT_TRUE(BuildCommandLine("", c.path, c.path, commandLine));
    EXPECT_EQ(std::string(commandLine),
              std::string("varkelto.exe  ") + c.quoted + " " + c.quoted);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, TrailingBackslashes,
    testing::Values(
        BackslashCase{"None", false, "C:\\tapes\\game.wav", "\"C:\\tapes\\game.wav\""},
        BackslashCase{"One", false, "C:\\tapes\\", "\"C:\\tapes\\\\\""},
        BackslashCase{"Two", false, "C:\\tapes\\\\", "\"C:\\tapes\\\\\\\\\""},
        BackslashCase{"OneAfterABlank", false, "sub dir\\", "\"sub dir\\\\\""},
        BackslashCase{"Alone", false, "\\", "\"\\\\\""},
        BackslashCase{"LeadingStaySingle", false, "\\\\server\\share\\t", "\"\\\\server\\share\\t\""},
        // In 1252 these bytes are two characters, the second a backslash.
        BackslashCase{"AfterAByteAbove127", false, "caf\xE9\\", "\"caf\xE9\\\\\""},
        BackslashCase{"KatakanaBytesIn1252", false, "\x83\x5C", "\"\x83\x5C\\\""},
        // In 932 the 0x5C of "so" (83 5C) and "hyou" (95 5C) is a trail byte.
        BackslashCase{"NameEndingInSo", true, "C:\\\x83\x65\x83\x5C", "\"C:\\\x83\x65\x83\x5C\""},
        BackslashCase{"NameEndingInHyou", true, "C:\\\x95\x5C", "\"C:\\\x95\x5C\""},
        BackslashCase{"FolderEndingInSo", true, "C:\\\x83\x5C\\", "\"C:\\\x83\x5C\\\\\""},
        BackslashCase{"FolderEndingInSoTwice", true, "C:\\\x83\x5C\\\\", "\"C:\\\x83\x5C\\\\\\\\\""},
        BackslashCase{"BackslashBeforeSo", true, "C:\\\\\x83\x5C", "\"C:\\\\\x83\x5C\""},
        // Half-width katakana are single bytes in 932.
        BackslashCase{"HalfWidthKatakana", true, "\xB1\\", "\"\xB1\\\\\""},
        BackslashCase{"AsciiIn932", true, "C:\\tapes\\", "\"C:\\tapes\\\\\""},
        // A lead byte with nothing after it is a character of its own.
        BackslashCase{"LeadByteAtTheEnd", true, "a\\\x83", "\"a\\\x83\""}),
    RowName());

TEST(CommandLineLimits, LongestInputsFitWhole)
{
    ResetFake();
    char commandLine[kCommandLineSize];
    std::string source(kPathSize - 1, 's');
    std::string destination(kPathSize - 1, 'd');
    EXPECT_TRUE(BuildCommandLine("/specvar3", source.c_str(), destination.c_str(), commandLine));
    EXPECT_EQ(std::string(commandLine).size(), 546u);

    // Every byte a backslash: each path doubles.
    std::string backslashes(kPathSize - 1, '\\');
    EXPECT_TRUE(BuildCommandLine("/specvar3", backslashes.c_str(), backslashes.c_str(), commandLine));
    EXPECT_EQ(std::string(commandLine).size(), 546u + 2 * (kPathSize - 1));
}
