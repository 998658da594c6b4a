#include "app/start_arguments.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "row_name.h"

namespace {

// Where the Windows file dialog puts nFileExtension for the same name.
struct OffsetCase {
    const char* name;
    const wchar_t* path;
    std::size_t offset;
};

class ExtensionOffsetTest : public testing::TestWithParam<OffsetCase> {};

}  // namespace

TEST_P(ExtensionOffsetTest, IsWhereTheFileDialogPutsIt)
{
    EXPECT_EQ(ExtensionOffset(GetParam().path), GetParam().offset);
}

INSTANTIATE_TEST_SUITE_P(
    Names, ExtensionOffsetTest,
    testing::Values(OffsetCase{"ThreeLetters", L"C:\\tapes\\game.wav", 14},
                    OffsetCase{"FourLetters", L"C:\\a.aiff", 5},
                    OffsetCase{"LastDotCounts", L"C:\\side.a.voc", 10},
                    // A dot in a folder's name is no extension of the file's.
                    OffsetCase{"DotOnlyInAFolder", L"C:\\my.tapes\\take1", 17},
                    OffsetCase{"DotOnlyInAFolderWithSlashes", L"C:/my.tapes/take1", 17},
                    OffsetCase{"DotOnlyBeforeADriveColon", L"x.y:take1", 9},
                    OffsetCase{"None", L"take1", 5},
                    OffsetCase{"EndsInADot", L"C:\\take2.", 0},
                    OffsetCase{"Empty", L"", 0}),
    RowName());

namespace {

// The arguments as CommandLineToArgvW splits them (its rules read \" as a
// quotation mark of the argument's own), the program's own name first.
struct ArgumentsCase {
    const char* name;
    std::vector<std::wstring> arguments;
    const wchar_t* source;
    const wchar_t* destination;
    bool tooMany;
};

class StartArgumentsTest : public testing::TestWithParam<ArgumentsCase> {};

std::wstring OrNone(const wchar_t* text)
{
    return text ? text : L"<none>";
}

}  // namespace

TEST_P(StartArgumentsTest, NameASourceADestinationOrTooMuch)
{
    const ArgumentsCase& c = GetParam();
    // Writable, as CommandLineToArgvW's are: the names are mended in place.
    std::vector<std::wstring> texts = c.arguments;
    std::vector<wchar_t*> arguments;
    for (std::wstring& text : texts)
        arguments.push_back(text.data());
    StartArguments named = ReadStartArguments(static_cast<int>(arguments.size()), arguments.data());
    EXPECT_EQ(OrNone(named.source), OrNone(c.source));
    EXPECT_EQ(OrNone(named.destination), OrNone(c.destination));
    EXPECT_EQ(named.tooMany, c.tooMany);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, StartArgumentsTest,
    testing::Values(
        ArgumentsCase{"None", {L"varkeltogui.exe"}, nullptr, nullptr, false},
        ArgumentsCase{"Source", {L"varkeltogui.exe", L"in.wav"}, L"in.wav", nullptr, false},
        ArgumentsCase{"SourceAndDestination", {L"varkeltogui.exe", L"in.wav", L"out.cdt"},
                      L"in.wav", L"out.cdt", false},
        ArgumentsCase{"Three", {L"varkeltogui.exe", L"a.wav", L"b.cdt", L"c"}, nullptr, nullptr,
                      true},
        ArgumentsCase{"Four", {L"varkeltogui.exe", L"a", L"b", L"c", L"d"}, nullptr, nullptr,
                      true}),
    RowName());

// What the shell writes, and what reaches the program: "C:\dir\" arrives as
// C:\dir" and "" as an empty argument.
INSTANTIATE_TEST_SUITE_P(
    ShellQuirks, StartArgumentsTest,
    testing::Values(
        ArgumentsCase{"FolderWithTrailingBackslash", {L"varkeltogui.exe", L"C:\\dir\""},
                      L"C:\\dir\\", nullptr, false},
        ArgumentsCase{"DriveRoot", {L"varkeltogui.exe", L"D:\""}, L"D:\\", nullptr, false},
        ArgumentsCase{"DestinationFolder", {L"varkeltogui.exe", L"in.wav", L"C:\\out\""},
                      L"in.wav", L"C:\\out\\", false},
        // Only the last one: one inside stays for Go to refuse.
        ArgumentsCase{"QuoteInside", {L"varkeltogui.exe", L"in\".wav"}, L"in\".wav", nullptr,
                      false},
        ArgumentsCase{"Empty", {L"varkeltogui.exe", L""}, nullptr, nullptr, false},
        ArgumentsCase{"EmptyBeforeTheSource", {L"varkeltogui.exe", L"", L"in.wav"}, L"in.wav",
                      nullptr, false},
        ArgumentsCase{"EmptyBetween", {L"varkeltogui.exe", L"in.wav", L"", L"out.cdt"},
                      L"in.wav", L"out.cdt", false},
        ArgumentsCase{"TwoAndAnEmptyOneAreNotTooMany",
                      {L"varkeltogui.exe", L"in.wav", L"out.cdt", L""}, L"in.wav", L"out.cdt",
                      false}),
    RowName());
