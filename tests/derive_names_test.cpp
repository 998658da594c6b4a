#include "conversion/derive_names.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

struct DeriveCase {
    std::string path;
    std::size_t extensionOffset;  // as the file dialog reports it
    std::string destination;
    std::string tempFile;
};

class DeriveOutputNamesTest : public testing::TestWithParam<DeriveCase> {};

TEST_P(DeriveOutputNamesTest, ProposesCdtAndTmpBesideTheSource)
{
    const DeriveCase& c = GetParam();
    char destination[kDerivedPathSize];
    char tempFile[kDerivedPathSize];
    DeriveOutputNames(c.path.c_str(), c.extensionOffset, destination, tempFile);
    EXPECT_EQ(destination, c.destination);
    EXPECT_EQ(tempFile, c.tempFile);
}

INSTANTIATE_TEST_SUITE_P(
    Names, DeriveOutputNamesTest,
    testing::Values(
        DeriveCase{"C:\\tapes\\game.wav", 14, "C:\\tapes\\game.cdt", "C:\\tapes\\game.tmp"},
        DeriveCase{"C:\\a.wave", 5, "C:\\a.cdt", "C:\\a.tmp"},
        DeriveCase{"C:\\t\\x.v", 7, "C:\\t\\x.cdt", "C:\\t\\x.tmp"},
        DeriveCase{"C:\\my.tapes\\side a.voc", 19, "C:\\my.tapes\\side a.cdt", "C:\\my.tapes\\side a.tmp"},
        // No extension: Windows reports the end of the name, Wine reports 0.
        DeriveCase{"C:\\tapes\\take1", 14, "C:\\tapes\\take1.cdt", "C:\\tapes\\take1.tmp"},
        DeriveCase{"C:\\tapes\\take1", 0, "C:\\tapes\\take1.cdt", "C:\\tapes\\take1.tmp"},
        // A dot in a folder's name is no extension of the file's.
        DeriveCase{"C:\\my.tapes\\take1", 0, "C:\\my.tapes\\take1.cdt", "C:\\my.tapes\\take1.tmp"},
        // A name ending in a dot: Windows reports 0, Wine the end of the name.
        DeriveCase{"C:\\tapes\\take2.", 0, "C:\\tapes\\take2.cdt", "C:\\tapes\\take2.tmp"},
        DeriveCase{"C:\\tapes\\take2.", 15, "C:\\tapes\\take2.cdt", "C:\\tapes\\take2.tmp"},
        DeriveCase{"C:\\x.wav", 99, "C:\\x.wav.cdt", "C:\\x.wav.tmp"}));

TEST(DeriveOutputNames, ShorterSecondNameLeavesNothingOfTheFirst)
{
    char destination[kDerivedPathSize];
    char tempFile[kDerivedPathSize];
    DeriveOutputNames("C:\\tapes\\a very long name.wav", 25, destination, tempFile);
    DeriveOutputNames("C:\\b.wav", 5, destination, tempFile);
    EXPECT_STREQ(destination, "C:\\b.cdt");
    EXPECT_STREQ(tempFile, "C:\\b.tmp");
}

// The longest path the dialog returns, without an extension, still gives
// whole names: the Go check then reports the destination as too long.
TEST(DeriveOutputNames, LongestPathWithoutExtensionKeepsWholeNames)
{
    std::string path = "C:\\" + std::string(kPathSize - 4, 'n');
    ASSERT_EQ(path.size(), kPathSize - 1);
    char destination[kDerivedPathSize];
    char tempFile[kDerivedPathSize];
    DeriveOutputNames(path.c_str(), 0, destination, tempFile);
    EXPECT_EQ(destination, path + ".cdt");
    EXPECT_EQ(tempFile, path + ".tmp");
}

// A typed name the ANSI code page lacks characters for keeps them in the
// derived names, so that Go refuses the source, not a look-alike destination.
TEST(DeriveOutputNames, InUtf16KeepsWhatTheCodePageLacks)
{
    wchar_t destination[kDerivedPathSize];
    wchar_t tempFile[kDerivedPathSize];
    DeriveOutputNames(L"C:\\\x0141\x00F3\x0064\x017A.wav", 8, destination, tempFile);
    EXPECT_EQ(std::wstring(destination), L"C:\\\x0141\x00F3\x0064\x017A.cdt");
    EXPECT_EQ(std::wstring(tempFile), L"C:\\\x0141\x00F3\x0064\x017A.tmp");

    DeriveOutputNames(L"take1", 0, destination, tempFile);
    EXPECT_EQ(std::wstring(destination), L"take1.cdt");
}
