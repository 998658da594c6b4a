// The program's own look at the destination and its deletion after a stop,
// on real files: what counts as absent before a run, and that only the file
// the run made is deleted, through a link too, never a file put in its place;
// which call a file's identity comes from; and how files are told apart where
// identities tell nothing.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "app/files/file_stamps_win32.h"
#include "app/queue/request_platform_win32.h"
#include "conversion/request_platform.h"
#include "row_name.h"
#include "window/file_ids_stand_in.h"
#include "window/program_folder.h"

namespace {

class DestinationFile : public testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(folder.empty()); }

    void TearDown() override
    {
        for (const std::string& link : links) {
            // A link that leads nowhere cannot be told from none here:
            // its target comes back so that its removal can be seen.
            CreateSmallFile(Path(targets[&link - &links[0]]));
            EXPECT_TRUE(RemoveSymbolicLink(folder, link)) << link;
        }
        EXPECT_TRUE(RemoveFolder(folder)) << folder << " left behind";
    }

    std::string Path(const std::string& name) const { return folder + "\\" + name; }

    std::string Made(const std::string& name)
    {
        EXPECT_TRUE(CreateSmallFile(Path(name))) << name;
        return Path(name);
    }

    void Link(const std::string& target, const std::string& link)
    {
        ASSERT_TRUE(MakeSymbolicLink(folder, target, link)) << link;
        links.push_back(link);
        targets.push_back(target);
    }

    // Writes a file as the converter does, through a link that leads nowhere
    // too.
    bool Write(const std::string& name) const
    {
        HANDLE file = CreateFileA(Path(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return false;
        CloseHandle(file);
        return true;
    }

    bool Exists(const std::string& name) const
    {
        return GetFileAttributesA(Path(name).c_str()) != INVALID_FILE_ATTRIBUTES;
    }

    std::string folder = MakeFreshFolder("destination");
    std::vector<std::string> links;
    std::vector<std::string> targets;
};

}  // namespace

// Only "not found", of the file or of a folder on its way, is nothing there.
TEST_F(DestinationFile, AbsentOnlyWhenNotFound)
{
    Made("plain.cdt");
    ASSERT_TRUE(CreateDirectoryA(Path("folder.cdt").c_str(), nullptr));
    EXPECT_EQ(StampFile(Path("missing.cdt").c_str()).look, FileLook::Absent);
    EXPECT_EQ(StampFile(Path("no folder\\out.cdt").c_str()).look, FileLook::Absent);
    EXPECT_EQ(StampFile(Path("plain.cdt").c_str()).look, FileLook::File);
    EXPECT_EQ(StampFile(Path("folder.cdt").c_str()).look, FileLook::Other);
}

TEST_F(DestinationFile, TheRunsFileIsDeleted)
{
    std::string tape = Made("out.cdt");
    FileStamp stamp = StampFile(tape.c_str());
    ASSERT_EQ(stamp.look, FileLook::File);

    EXPECT_TRUE(RemoveStampedFile(tape.c_str(), stamp));
    EXPECT_EQ(GetFileAttributesA(tape.c_str()), INVALID_FILE_ATTRIBUTES);
}

// The run wrote through a link that led nowhere before: the file it made
// goes, the link stays. Wine lists no link that leads nowhere; one that is
// still there makes a file through it.
TEST_F(DestinationFile, ThroughALinkTheTargetIsDeletedNotTheLink)
{
    Made("tape.cdt");
    Link("tape.cdt", "link.cdt");
    ASSERT_TRUE(DeleteFileA(Path("tape.cdt").c_str()));
    ASSERT_EQ(StampFile(Path("link.cdt").c_str()).look, FileLook::Absent);
    Made("tape.cdt");
    FileStamp stamp = StampFile(Path("link.cdt").c_str());
    ASSERT_EQ(stamp.look, FileLook::File);
    EXPECT_EQ(stamp.index, StampFile(Path("tape.cdt").c_str()).index) << "not the target's";

    EXPECT_TRUE(RemoveStampedFile(Path("link.cdt").c_str(), stamp));
    EXPECT_EQ(GetFileAttributesA(Path("tape.cdt").c_str()), INVALID_FILE_ATTRIBUTES)
        << "the target is left";
    EXPECT_TRUE(Write("link.cdt"));
    EXPECT_TRUE(Exists("tape.cdt")) << "the link is gone";
}

// Between the look after the run and the deletion, another file took the
// name: it is left.
TEST_F(DestinationFile, AFilePutInItsPlaceIsLeft)
{
    std::string tape = Made("out.cdt");
    FileStamp stamp = StampFile(tape.c_str());
    std::string other = Made("other.cdt");
    ASSERT_TRUE(MoveFileExA(other.c_str(), tape.c_str(), MOVEFILE_REPLACE_EXISTING));

    EXPECT_FALSE(RemoveStampedFile(tape.c_str(), stamp));
    EXPECT_TRUE(Exists("out.cdt"));
}

// A link put in its place, to a file of the user's: neither goes.
// Deleted and made anew at the name: the file system may give the new file
// the old one's index (Wine does), never its creation time; it is left.
TEST_F(DestinationFile, AFileMadeAnewAtTheNameIsLeft)
{
    std::string tape = Made("out.cdt");
    FileStamp stamp = StampFile(tape.c_str());
    ASSERT_TRUE(DeleteFileA(tape.c_str()));
    Sleep(20);
    Made("out.cdt");
    FileStamp anew = StampFile(tape.c_str());
    EXPECT_NE(anew.creation, stamp.creation);

    EXPECT_FALSE(RemoveStampedFile(tape.c_str(), stamp));
    EXPECT_TRUE(Exists("out.cdt"));
}

TEST_F(DestinationFile, ALinkPutInItsPlaceLeavesItsTarget)
{
    std::string tape = Made("out.cdt");
    FileStamp stamp = StampFile(tape.c_str());
    std::string users = Made("users.cdt");
    ASSERT_TRUE(DeleteFileA(tape.c_str()));
    Link("users.cdt", "out.cdt");

    EXPECT_FALSE(RemoveStampedFile(tape.c_str(), stamp));
    EXPECT_TRUE(Exists("users.cdt"));
    EXPECT_TRUE(Exists("out.cdt"));
}

// Wine gives FILE_ID_INFO: the drive's volume serial number and the file's
// inode in the low half of the 128 bits, the numbers of the older call.
TEST_F(DestinationFile, EachFileHasAKnownIdentityOfItsOwn)
{
    FileStamp tape = StampFile(Made("out.cdt").c_str());
    FileStamp other = StampFile(Made("other.cdt").c_str());
    FileStamp respelled = StampFile((folder + "\\.\\OUT.CDT").c_str());

    EXPECT_TRUE(IdentityKnown(tape));
    EXPECT_TRUE(SameIdentity(tape, respelled));
    EXPECT_FALSE(SameIdentity(tape, other));
}

namespace {

// Two names in the folder, and whether the file system resolves them to one.
struct FinalNameCase {
    const char* name;
    const char* one;
    const char* other;  // "{short}": the short name of `one`
    bool same;
};

void PrintTo(const FinalNameCase& row, std::ostream* out)
{
    *out << row.name;
}

class FinalNames : public DestinationFile, public testing::WithParamInterface<FinalNameCase> {};

HANDLE OpenExisting(const std::string& path)
{
    return CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

// What the same-file check compares where a file system gives no identity.
TEST_P(FinalNames, TellOneFileFromAnother)
{
    const FinalNameCase& c = GetParam();
    std::string one = Made(c.one);
    Made("other file.cdt");
    ASSERT_TRUE(CreateDirectoryA(Path("sub").c_str(), nullptr));
    Made("sub\\" + std::string(c.one));
    Link(c.one, "link.cdt");
    std::string other = Path(c.other);
    if (std::string(c.other) == "{short}") {
        char shortName[MAX_PATH];
        ASSERT_GT(GetShortPathNameA(one.c_str(), shortName, sizeof shortName), 0u);
        other = shortName;
        ASSERT_NE(other, one) << "no short name";
    }
    HANDLE oneFile = OpenExisting(one);
    HANDLE otherFile = OpenExisting(other);
    ASSERT_NE(oneFile, INVALID_HANDLE_VALUE);
    ASSERT_NE(otherFile, INVALID_HANDLE_VALUE) << other;

    EXPECT_EQ(SameFinalName(oneFile, otherFile), c.same);
    CloseHandle(oneFile);
    CloseHandle(otherFile);
}

INSTANTIATE_TEST_SUITE_P(
    Names, FinalNames,
    testing::Values(
        FinalNameCase{"ItsOwnName", "recording.wav", "recording.wav", true},
        FinalNameCase{"OtherCase", "recording.wav", "RECORDING.WAV", true},
        FinalNameCase{"DotsOnTheWay", "recording.wav", "sub\\..\\.\\recording.wav", true},
        FinalNameCase{"ShortName", "a long recording.wav", "{short}", true},
        FinalNameCase{"SymbolicLink", "recording.wav", "link.cdt", true},
        FinalNameCase{"OtherFile", "recording.wav", "other file.cdt", false},
        FinalNameCase{"SameNameElsewhere", "recording.wav", "sub\\recording.wav", false}),
    RowName());

namespace {

struct FileIdCase {
    const char* name;
    FileIds answer;  // what the system answers for FILE_ID_INFO
};

void PrintTo(const FileIdCase& row, std::ostream* out)
{
    *out << row.name;
}

class FileIdentity : public DestinationFile, public testing::WithParamInterface<FileIdCase> {};

unsigned long long Wide(DWORD high, DWORD low)
{
    return (static_cast<unsigned long long>(high) << 32) | low;
}

}  // namespace

// A file's identity is FILE_ID_INFO's where the system gives it, whose 128
// bits hold ReFS ids, else the older call's 64.
TEST_P(FileIdentity, IsFileIdInfoWhereTheSystemGivesIt)
{
    HANDLE file = OpenExisting(Made("out.cdt"));
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    BY_HANDLE_FILE_INFORMATION older = {};
    FILE_ID_INFO newer = {};
    bool given = false;
    FileStamp stamp;
    {
        FileIdsStandIn standIn(GetParam().answer);
        EXPECT_TRUE(GetFileInformationByHandle(file, &older));
        given = GetFileInformationByHandleEx(file, FileIdInfo, &newer, sizeof newer);
        stamp = DescribeOpenFile(file);
    }
    CloseHandle(file);

    ASSERT_EQ(given, GetParam().answer == FileIds::Others);
    FileStamp expected;
    if (given) {
        expected.volume = newer.VolumeSerialNumber;
        std::memcpy(&expected.index, newer.FileId.Identifier, sizeof expected.index);
        std::memcpy(&expected.indexHigh, newer.FileId.Identifier + sizeof expected.index,
                    sizeof expected.indexHigh);
    } else {
        expected.volume = older.dwVolumeSerialNumber;
        expected.index = Wide(older.nFileIndexHigh, older.nFileIndexLow);
    }
    EXPECT_EQ(stamp.volume, expected.volume);
    EXPECT_EQ(stamp.index, expected.index);
    EXPECT_EQ(stamp.indexHigh, expected.indexHigh);
}

INSTANTIATE_TEST_SUITE_P(Identities, FileIdentity,
                         testing::Values(FileIdCase{"FileIdInfoGiven", FileIds::Others},
                                         FileIdCase{"OnlyTheOlderCall", FileIds::None}),
                         RowName());
