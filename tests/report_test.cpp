#include "conversion/report.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "conversion/loader_table.h"

TEST(ReportHead, TitleCreditsBuildAndParagraphBreak)
{
    std::string head = BuildReportHead();
    std::regex shape(
        "Tovrin Utilities - VOC/CSW/WAV/IFF/AIFF to TZX/CDT Converter \\(CPC Version\\) GUI Version"
        "\r\n By [^\r\n]+"
        "\r\n Build (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 123][0-9] [0-9]{4}"
        "\r\n \r\n ");
    EXPECT_TRUE(std::regex_match(head, shape)) << head;
}

struct CommandCase {
    int row;
    const char* source;
    const char* destination;
    const char* expected;
};

class CommandLine : public testing::TestWithParam<CommandCase> {};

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

TEST(CommandLine, LongestInputsFitWhole)
{
    std::string source(kPathSize - 1, 's');
    std::string destination(kPathSize - 1, 'd');
    char commandLine[kCommandLineSize];
    EXPECT_TRUE(BuildCommandLine("/specvar3", source.c_str(), destination.c_str(), commandLine));
    EXPECT_EQ(std::string(commandLine).size(), 546u);
}
