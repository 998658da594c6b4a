#include "app/open/start_arguments.h"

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
    std::vector<std::wstring> arguments;  // the program's own name first
    const wchar_t* source;                // SOURCE DESTINATION, or null
    const wchar_t* destination;
    std::vector<std::wstring> names;      // otherwise what a drop of them gives
};

class StartArgumentsTest : public testing::TestWithParam<ArgumentsCase> {};

std::wstring OrNone(const wchar_t* text)
{
    return text ? text : L"<none>";
}

// Folders here are named so; the rest are files or nothing.
bool IsFolderNamedSo(const wchar_t* name)
{
    return std::wstring(name).rfind(L"folder", 0) == 0;
}

}  // namespace

// Two names whose second is neither a folder nor a recording stay SOURCE
// DESTINATION; any other list is a drop's.
TEST_P(StartArgumentsTest, NameASourceAndDestinationOrADropsNames)
{
    const ArgumentsCase& c = GetParam();
    // Writable, as CommandLineToArgvW's are: the names are mended in place.
    std::vector<std::wstring> texts = c.arguments;
    std::vector<wchar_t*> arguments;
    for (std::wstring& text : texts)
        arguments.push_back(text.data());
    StartArguments named = ReadStartArguments(static_cast<int>(arguments.size()), arguments.data(),
                                              IsFolderNamedSo);
    EXPECT_EQ(OrNone(named.source), OrNone(c.source));
    EXPECT_EQ(OrNone(named.destination), OrNone(c.destination));
    EXPECT_EQ(std::vector<std::wstring>(named.names.begin(), named.names.end()), c.names);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, StartArgumentsTest,
    testing::Values(
        ArgumentsCase{"None", {L"varkeltogui.exe"}, nullptr, nullptr, {}},
        ArgumentsCase{"OneName", {L"varkeltogui.exe", L"in.wav"}, nullptr, nullptr, {L"in.wav"}},
        ArgumentsCase{"OneFolder", {L"varkeltogui.exe", L"folder"}, nullptr, nullptr, {L"folder"}},
        ArgumentsCase{"SourceAndDestination", {L"varkeltogui.exe", L"in.wav", L"out.cdt"},
                      L"in.wav", L"out.cdt", {}},
        ArgumentsCase{"DestinationWithoutExtension", {L"varkeltogui.exe", L"in.wav", L"out"},
                      L"in.wav", L"out", {}},
        // A recording's extension in any case, or a folder: a queue's names.
        ArgumentsCase{"TwoRecordings", {L"varkeltogui.exe", L"a.wav", L"b.VOC"}, nullptr, nullptr,
                      {L"a.wav", L"b.VOC"}},
        ArgumentsCase{"SecondAiff", {L"varkeltogui.exe", L"a.cdt", L"b.aiff"}, nullptr, nullptr,
                      {L"a.cdt", L"b.aiff"}},
        ArgumentsCase{"SecondAFolder", {L"varkeltogui.exe", L"a.wav", L"folder b"}, nullptr,
                      nullptr, {L"a.wav", L"folder b"}},
        ArgumentsCase{"FolderAndDestination", {L"varkeltogui.exe", L"folder", L"out.cdt"},
                      L"folder", L"out.cdt", {}},
        ArgumentsCase{"Three", {L"varkeltogui.exe", L"a.wav", L"b.cdt", L"c"}, nullptr, nullptr,
                      {L"a.wav", L"b.cdt", L"c"}}),
    RowName());

// What the shell writes, and what reaches the program: "C:\dir\" arrives as
// C:\dir" and "" as an empty argument.
INSTANTIATE_TEST_SUITE_P(
    ShellQuirks, StartArgumentsTest,
    testing::Values(
        ArgumentsCase{"FolderWithTrailingBackslash", {L"varkeltogui.exe", L"C:\\dir\""}, nullptr,
                      nullptr, {L"C:\\dir\\"}},
        ArgumentsCase{"DriveRoot", {L"varkeltogui.exe", L"D:\""}, nullptr, nullptr, {L"D:\\"}},
        ArgumentsCase{"DestinationFolder", {L"varkeltogui.exe", L"in.wav", L"C:\\out\""},
                      L"in.wav", L"C:\\out\\", {}},
        // Only the last one: one inside stays for Go to refuse.
        ArgumentsCase{"QuoteInside", {L"varkeltogui.exe", L"in\".wav"}, nullptr, nullptr,
                      {L"in\".wav"}},
        ArgumentsCase{"Empty", {L"varkeltogui.exe", L""}, nullptr, nullptr, {}},
        ArgumentsCase{"EmptyBeforeTheSource", {L"varkeltogui.exe", L"", L"in.wav"}, nullptr,
                      nullptr, {L"in.wav"}},
        ArgumentsCase{"EmptyBetween", {L"varkeltogui.exe", L"in.wav", L"", L"out.cdt"},
                      L"in.wav", L"out.cdt", {}},
        ArgumentsCase{"TwoAndAnEmptyOneAreSourceAndDestination",
                      {L"varkeltogui.exe", L"in.wav", L"out.cdt", L""}, L"in.wav", L"out.cdt",
                      {}}),
    RowName());
