/*
 * Builds the texts that window tests expect and makes failed comparisons readable. A notice is
 * reduced to a Seen, which compares by value and prints itself through the stream operator.
 * Expected log text grows in layers: Echo's lines can serve as the printed part of Report, and
 * DoneReport appends the tape image line to that. SameText then compares such a text with what the
 * pane shows.
 */
#include "window/main_window_fixture.h"

#include "conversion/report.h"

namespace {

const char* IconName(NoticeIcon icon)
{
    switch (icon) {
    case NoticeIcon::None:
        return "no icon";
    case NoticeIcon::Information:
        return "information icon";
    case NoticeIcon::Warning:
        return "warning icon";
    case NoticeIcon::Error:
        return "error icon";
    case NoticeIcon::Question:
        return "question icon";
    }
    return "?";
}

// Spells out line ends, so that a difference in \r or \n alone shows in a failure message.
std::string Visible(const std::string& text)
{
    std::string shown;
    for (char c : text) {
        if (c == '\r')
            shown += "\\r";
        else if (c == '\n')
            shown += "\\n";
        else
            shown += c;
    }
    return shown;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const Seen& seen)
{
    return out << "[" << seen.caption << "] \"" << seen.text << "\", " << IconName(seen.icon)
               << ", owner " << seen.owner;
}

Seen SeenOf(const Notice& notice)
{
    return {notice.caption, notice.text, notice.icon, notice.owner};
}

testing::AssertionResult SameText(const std::string& actual, const std::string& expected)
{
    if (actual == expected)
        return testing::AssertionSuccess();
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    // Up to 40 matching bytes lead in: a difference at 100 shows bytes 60 to 159. The loop stops
    // at the shorter text's end, so substr's start is in range for both.
    std::size_t from = at < 40 ? 0 : at - 40;
    return testing::AssertionFailure()
           << actual.size() << " bytes where " << expected.size()
           << " were expected, first difference at " << at
           << "\n  shown:    [" << Visible(actual.substr(from, 100)) << "]"
           << "\n  expected: [" << Visible(expected.substr(from, 100)) << "]";
}

std::string Report(const std::string& switchText, const std::string& source,
                   const std::string& destination, const std::string& tmpFile,
                   const std::string& printed)
{
    // An empty switch leaves two spaces before the quoted source.
    std::string command =
        "varkelto.exe " + switchText + " \"" + source + "\" \"" + destination + "\"";
    return std::string(BuildReportHead()) + "Source : " + source + "\r\n Destination : " +
           destination + "\r\n Switch : " + switchText + "\r\n tmp file : " + tmpFile +
           "\r\n \r\n " + command + "\r\n \r\n " + printed;
}

std::string DoneReport(const std::string& switchText, const std::string& source,
                       const std::string& destination, const std::string& tmpFile,
                       const std::string& printed)
{
    return Report(switchText, source, destination, tmpFile, printed) + kFixtureImageLine;
}

std::string Echo(const std::vector<std::string>& arguments)
{
    std::string lines;
    // Numbering starts at 1, because argv[0] is the program itself.
    for (std::size_t i = 0; i < arguments.size(); ++i)
        lines += "argv[" + std::to_string(i + 1) + "]=[" + arguments[i] + "]\r\n";
    return lines;
}


std::string PathOfLength(std::size_t length, char filler)
{
    // "C:\" takes three characters, so length must be at least 3 or the unsigned subtraction
    // wraps.
    return "C:\\" + std::string(length - 3, filler);
}
