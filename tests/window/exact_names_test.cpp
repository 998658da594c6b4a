// Exactly the names given: a path that ends in backslashes reaches the
// converter as typed, with the next argument still there, and the converter
// is never given one file as both its source and its destination.

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "conversion/report.h"
#include "window/main_window_fixture.h"

namespace {

enum class Field { Source, Destination };

// A path in one field, the other holding a plain name, and how the path
// stands between its quotation marks on the command line.
struct BackslashCase {
    const char* name;
    unsigned codePage;  // the test prefix's is 1252; 932 needs its locale
    Field field;
    const wchar_t* path;   // behind the program's folder and a backslash
    const char* bytes;     // the same in the code page
    const char* quoted;    // the same as the command line holds it, quotes included
};

void PrintTo(const BackslashCase& row, std::ostream* out)
{
    *out << row.name;
}

class TrailingBackslash : public MainWindow, public testing::WithParamInterface<BackslashCase> {};

}  // namespace

// The converter's argument is the field's text byte for byte, and the
// destination argument is there; the report shows the command as it ran.
TEST_P(TrailingBackslash, ReachesTheConverterAsTyped)
{
    const BackslashCase& c = GetParam();
    if (GetACP() != c.codePage)
        GTEST_SKIP() << "needs code page " << c.codePage << ", this is " << GetACP();
    bool isSource = c.field == Field::Source;
    std::string path = folder + "\\" + c.bytes;
    std::string quoted = "\"" + folder + "\\" + std::string(c.quoted + 1);
    std::wstring widePath = Widened(folder) + L"\\" + c.path;
    ASSERT_TRUE(SetText(Item(isSource ? IDC_DEST : IDC_SOURCE), isSource ? "out.cdt" : "in.wav"));
    ASSERT_TRUE(SetUnicodeText(Item(isSource ? IDC_SOURCE : IDC_DEST), widePath));

    std::string source = isSource ? path : "in.wav";
    std::string destination = isSource ? "out.cdt" : path;
    std::string expected = Report("", source, destination, "", Echo({source, destination}));
    std::string asTyped = "\"" + path + "\"";
    expected.replace(expected.find(asTyped), asTyped.size(), quoted);
    // A destination that names a folder gets no tape image.
    bool written = isSource || widePath.back() != L'\\';
    if (written)
        expected += kFixtureImageLine;
    EXPECT_TRUE(SameText(Run(written), expected));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, TrailingBackslash,
    testing::Values(
        BackslashCase{"SourceEndingInOne", 1252, Field::Source, L"tapes\\", "tapes\\", "\"tapes\\\\\""},
        BackslashCase{"SourceEndingInTwo", 1252, Field::Source, L"tapes\\\\", "tapes\\\\",
                      "\"tapes\\\\\\\\\""},
        BackslashCase{"SourceWithBlanksEndingInOne", 1252, Field::Source, L"sub dir\\", "sub dir\\",
                      "\"sub dir\\\\\""},
        BackslashCase{"SourceWithBlanksEndingInTwo", 1252, Field::Source, L"sub dir\\\\",
                      "sub dir\\\\", "\"sub dir\\\\\\\\\""},
        BackslashCase{"DestinationEndingInOne", 1252, Field::Destination, L"tapes\\", "tapes\\",
                      "\"tapes\\\\\""},
        BackslashCase{"DestinationEndingInTwo", 1252, Field::Destination, L"tapes\\\\", "tapes\\\\",
                      "\"tapes\\\\\\\\\""},
        BackslashCase{"DestinationWithBlanksEndingInOne", 1252, Field::Destination, L"sub dir\\",
                      "sub dir\\", "\"sub dir\\\\\""},
        BackslashCase{"DestinationWithBlanksEndingInTwo", 1252, Field::Destination, L"sub dir\\\\",
                      "sub dir\\\\", "\"sub dir\\\\\\\\\""},
        // The last byte of "so" (83 5C) and "hyou" (95 5C) is no backslash:
        // nothing doubles, and behind "so\" only the backslash does.
        BackslashCase{"DoubleByteSourceEndingInSo", 932, Field::Source, L"\x30C6\x30BD",
                      "\x83\x65\x83\x5C", "\"\x83\x65\x83\x5C\""},
        BackslashCase{"DoubleByteSourceEndingInHyou", 932, Field::Source, L"\x8868", "\x95\x5C",
                      "\"\x95\x5C\""},
        BackslashCase{"DoubleByteSourceFolderEndingInSo", 932, Field::Source, L"\x30BD\\",
                      "\x83\x5C\\", "\"\x83\x5C\\\\\""},
        BackslashCase{"DoubleByteDestinationEndingInSo", 932, Field::Destination, L"\x30C6\x30BD",
                      "\x83\x65\x83\x5C", "\"\x83\x65\x83\x5C\""},
        BackslashCase{"DoubleByteDestinationEndingInHyou", 932, Field::Destination, L"\x8868",
                      "\x95\x5C", "\"\x95\x5C\""},
        BackslashCase{"DoubleByteDestinationFolderEndingInSo", 932, Field::Destination,
                      L"\x30BD\\", "\x83\x5C\\", "\"\x83\x5C\\\\\""}),
    RowName());

namespace {

// How the destination comes to name the source, game.cdt in the program's
// folder, where the program starts.
enum class Link { None, Hard, Symbolic, ShortName };

struct SameFileCase {
    const char* name;
    const char* source;       // "{}" stands for the program's folder, "{/}" for it with slashes
    const char* destination;  // the same; ignored for a link or a short name
    Link link;
};

void PrintTo(const SameFileCase& row, std::ostream* out)
{
    *out << row.name;
}

std::string Slashed(std::string path)
{
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

class SameFile : public MainWindow, public testing::WithParamInterface<SameFileCase> {
protected:
    void TearDown() override
    {
        if (GetParam().link == Link::Symbolic) {
            EXPECT_TRUE(RemoveSymbolicLink(folder, "link.cdt"));
        }
        MainWindow::TearDown();
    }

    std::string InFolder(std::string text) const
    {
        std::size_t at = text.find("{}");
        if (at != std::string::npos)
            text.replace(at, 2, folder);
        at = text.find("{/}");
        if (at != std::string::npos)
            text.replace(at, 3, Slashed(folder));
        return text;
    }
};

// The whole of a small file, or "<gone>".
std::string Content(const std::string& path)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "<gone>";
    char bytes[64];
    DWORD got = 0;
    ReadFile(file, bytes, sizeof bytes, &got, nullptr);
    CloseHandle(file);
    return std::string(bytes, got);
}

}  // namespace

TEST_P(SameFile, IsRefusedAndTheSourceKept)
{
    const SameFileCase& c = GetParam();
    std::string source = InFolder(c.source);
    std::string destination = InFolder(c.destination);
    std::string kept = folder + "\\game.cdt";
    ASSERT_TRUE(CreateSmallFile(kept));
    ASSERT_TRUE(CreateDirectoryA((folder + "\\sub").c_str(), nullptr));
    switch (c.link) {
    case Link::None:
        break;
    case Link::Hard:
        destination = folder + "\\hard.cdt";
        ASSERT_TRUE(CreateHardLinkA(destination.c_str(), kept.c_str(), nullptr));
        break;
    case Link::Symbolic:
        destination = folder + "\\link.cdt";
        ASSERT_TRUE(MakeSymbolicLink(folder, "game.cdt", "link.cdt"));
        break;
    case Link::ShortName: {
        // Wine gives game.cdt no other short name; a long name has one.
        kept = source;
        ASSERT_TRUE(CreateSmallFile(kept));
        char shortName[MAX_PATH];
        ASSERT_GT(GetShortPathNameA(kept.c_str(), shortName, sizeof shortName), 0u);
        destination = shortName;
        ASSERT_NE(destination, kept);
        break;
    }
    }
    Fill(source, destination);

    std::optional<Notice> refusal = Go();
    ASSERT_TRUE(refusal) << "no notice";
    EXPECT_EQ(SeenOf(*refusal), (Seen{"Error", "Source and destination are the same file",
                                      NoticeIcon::Warning, dialog}));
    EXPECT_TRUE(DismissNotice(*refusal));
    EXPECT_TRUE(SameText(Text(Item(IDC_LOG)), BuildReportHead()));
    EXPECT_FALSE(NoticeShowing(program)) << "something followed the refusal";
    EXPECT_EQ(Content(kept), "x");
}

INSTANTIATE_TEST_SUITE_P(
    Spellings, SameFile,
    testing::Values(
        SameFileCase{"SameName", "{}\\game.cdt", "{}\\game.cdt", Link::None},
        SameFileCase{"OtherCase", "{}\\game.cdt", "{}\\GAME.CDT", Link::None},
        SameFileCase{"DotFromTheStartUpFolder", "{}\\game.cdt", ".\\game.cdt", Link::None},
        SameFileCase{"RelativeAndAbsolute", "game.cdt", "{}\\game.cdt", Link::None},
        SameFileCase{"ThroughDotDot", "{}\\game.cdt", "{}\\sub\\..\\game.cdt", Link::None},
        SameFileCase{"ForwardSlashes", "{}\\game.cdt", "{/}/game.cdt", Link::None},
        SameFileCase{"HardLink", "{}\\game.cdt", "", Link::Hard},
        SameFileCase{"SymbolicLink", "{}\\game.cdt", "", Link::Symbolic},
        SameFileCase{"ShortName", "{}\\a long recording.cdt", "", Link::ShortName}),
    RowName());

// Same names, different folders, both there: two files, and the run goes on.
TEST_F(MainWindow, SameNameInAnotherFolderIsAnotherFile)
{
    ASSERT_TRUE(CreateDirectoryA((folder + "\\a").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((folder + "\\b").c_str(), nullptr));
    std::string source = folder + "\\a\\game.cdt";
    std::string destination = folder + "\\b\\game.cdt";
    ASSERT_TRUE(CreateSmallFile(source));
    ASSERT_TRUE(CreateSmallFile(destination));
    Fill(source, destination);

    EXPECT_TRUE(SameText(RunToDoneReplacing(destination),
                         DoneReport("", source, destination, "", Echo({source, destination}))));
    EXPECT_EQ(Content(source), "x");
}
