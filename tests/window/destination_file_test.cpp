// The program's own look at the destination and its deletion after a stop,
// on real files: what counts as absent before a run, and that only the file
// the run made is deleted, through a link too, never a file put in its place.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conversion/request_platform.h"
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
