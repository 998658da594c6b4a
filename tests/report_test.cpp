#include "conversion/report.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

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
