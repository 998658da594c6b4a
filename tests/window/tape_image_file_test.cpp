// The program's own reading of a tape image file, on real files: mapped
// whole, by the name the converter was given, and a clear "cannot be read"
// for what is no file or cannot be opened.

#include <windows.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "app/files/tape_image_file_win32.h"
#include "conversion/request_platform.h"
#include "row_name.h"
#include "tape_bytes.h"
#include "window/program_folder.h"

namespace {

// A Spectrum header and its data, then a CPC record of two segments: three
// blocks, three checks.
Bytes SmallImage()
{
    return TapeOf({StandardBlock(RomBlock(0x00, Bytes(17, 'h')), 1000),
                   StandardBlock(RomBlock(0xFF, Bytes(300, 0x5A)), 1000),
                   TurboBlock(CpcRecord(0x16, 2))});
}

bool WriteBytes(const std::string& path, const Bytes& bytes)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    BOOL wrote = bytes.empty() || WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()),
                                            &written, nullptr);
    CloseHandle(file);
    return wrote && written == bytes.size();
}

// What stands at the name the program reads.
enum class Made {
    Image,
    CutImage,             // the image less its last byte
    EmptyFile,
    Nothing,
    Folder,
    HeldWithoutSharing,   // the image, open elsewhere for writing, shared with no one
    HeldWhileWriting,     // the image, open elsewhere for writing, shared as the converter may
    RelativeName,         // the image, named from the current directory
};

struct FileCase {
    const char* name;
    Made made;
    bool readable;
    TapeVerdict verdict;
    std::size_t blocks;
    std::size_t stoppedAtBlock;
};

void PrintTo(const FileCase& row, std::ostream* out)
{
    *out << row.name;
}

class TapeImageFile : public testing::TestWithParam<FileCase> {
protected:
    void SetUp() override { ASSERT_FALSE(folder.empty()); }

    void TearDown() override
    {
        if (held != INVALID_HANDLE_VALUE)
            CloseHandle(held);
        EXPECT_TRUE(RemoveFolder(folder)) << folder << " left behind";
    }

    std::string Path(const std::string& name) const { return folder + "\\" + name; }

    std::string folder = MakeFreshFolder("tape image");
    HANDLE held = INVALID_HANDLE_VALUE;
};

// The summary fields the table names, and that the call left a summary it
// could not read untouched.
TEST_P(TapeImageFile, IsReadOrToldUnreadable)
{
    const FileCase& c = GetParam();
    std::string path = Path("game.cdt");
    Bytes image = SmallImage();
    switch (c.made) {
    case Made::CutImage:
        image.pop_back();
        ASSERT_TRUE(WriteBytes(path, image));
        break;
    case Made::EmptyFile:
        ASSERT_TRUE(WriteBytes(path, Bytes()));
        break;
    case Made::Nothing:
        break;
    case Made::Folder:
        ASSERT_TRUE(CreateDirectoryA(path.c_str(), nullptr));
        break;
    case Made::HeldWithoutSharing:
    case Made::HeldWhileWriting:
        ASSERT_TRUE(WriteBytes(path, image));
        held = CreateFileA(path.c_str(), GENERIC_WRITE,
                           c.made == Made::HeldWhileWriting ? FILE_SHARE_READ : 0, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        break;
    case Made::Image:
    case Made::RelativeName:
        ASSERT_TRUE(WriteBytes(path, image));
        break;
    }

    TapeImageSummary summary;
    summary.blocks = 99;
    bool readable;
    if (c.made == Made::RelativeName) {
        char before[MAX_PATH];
        ASSERT_GT(GetCurrentDirectoryA(sizeof before, before), 0u);
        ASSERT_TRUE(SetCurrentDirectoryA(folder.c_str()));
        readable = SummariseTapeImage("game.cdt", summary);
        ASSERT_TRUE(SetCurrentDirectoryA(before));
    } else {
        readable = SummariseTapeImage(path.c_str(), summary);
    }

    ASSERT_EQ(readable, c.readable);
    if (!readable) {
        EXPECT_EQ(summary.blocks, 99u) << "a summary of nothing read";
        return;
    }
    EXPECT_EQ(summary.verdict, c.verdict);
    EXPECT_EQ(summary.blocks, c.blocks);
    EXPECT_EQ(summary.stoppedAtBlock, c.stoppedAtBlock);
    if (c.verdict == TapeVerdict::Read) {
        EXPECT_EQ(summary.dataBytes, 19u + 302u + CpcRecord(0x16, 2).size());
        EXPECT_EQ(summary.checks, 4u);
        EXPECT_EQ(summary.badChecks, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, TapeImageFile,
    testing::Values(
        FileCase{"Image", Made::Image, true, TapeVerdict::Read, 3, 0},
        FileCase{"CutImage", Made::CutImage, true, TapeVerdict::CutShort, 2, 3},
        FileCase{"EmptyFile", Made::EmptyFile, true, TapeVerdict::NotATapeImage, 0, 0},
        FileCase{"Missing", Made::Nothing, false, TapeVerdict::Read, 0, 0},
        FileCase{"Folder", Made::Folder, false, TapeVerdict::Read, 0, 0},
        FileCase{"HeldWithoutSharing", Made::HeldWithoutSharing, false, TapeVerdict::Read, 0, 0},
        FileCase{"HeldWhileWriting", Made::HeldWhileWriting, true, TapeVerdict::Read, 3, 0},
        FileCase{"RelativeName", Made::RelativeName, true, TapeVerdict::Read, 3, 0}),
    RowName());

// 100 MB of CPC records of 8 segments each, mapped in a 32-bit process.
TEST(TapeImageFileLarge, HundredMegabytesAreReadWhole)
{
    std::string folder = MakeFreshFolder("large tape image");
    ASSERT_FALSE(folder.empty());
    std::string path = folder + "\\large.cdt";
    Bytes block = TurboBlock(CpcRecord(0x16, 8));
    std::size_t records = 0;
    {
        Bytes image = TapeHeader();
        image.reserve(100000000 + block.size());
        for (; image.size() < 100000000; ++records)
            PutBytes(image, block);
        ASSERT_TRUE(WriteBytes(path, image));
    }

    TapeImageSummary summary;
    bool readable = SummariseTapeImage(path.c_str(), summary);
    EXPECT_TRUE(DeleteFileA(path.c_str()));
    EXPECT_TRUE(RemoveFolder(folder));

    ASSERT_TRUE(readable);
    EXPECT_EQ(summary.verdict, TapeVerdict::Read);
    EXPECT_EQ(summary.blocks, records);
    EXPECT_EQ(summary.checks, 8 * records);
    EXPECT_EQ(summary.badChecks, 0u);
}

}  // namespace
