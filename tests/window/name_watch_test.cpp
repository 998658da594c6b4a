// The program's own watch of a run's tape image name, on real files: what
// counts as the name leaving (removed, renamed away, by any spelling) and
// what does not (written on, another name), a removal amid more changes than
// one read holds, a watch that stands the moment it is set, one that cannot
// be set, and one watch for a folder of many names.

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "conversion/request_platform.h"
#include "handle_count.h"
#include "row_name.h"
#include "window/program_folder.h"
#include "window_driver.h"

namespace {

// The system hands a read its changes within milliseconds; a busy machine
// may hold it up.
constexpr DWORD kSeenWithinMs = 10000;

class NameWatch : public testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(folder.empty()); }

    void TearDown() override
    {
        for (int watch : watches)
            EndNameWatch(watch);
        EXPECT_TRUE(RemoveFolder(folder)) << folder << " left behind";
    }

    std::string Path(const std::string& name) const { return folder + "\\" + name; }

    int Watch(const std::string& name)
    {
        watches.push_back(WatchName(Path(name).c_str()));
        return watches.back();
    }

    // Whether `watch` saw its name leave, once every change made before has
    // been taken: a second name in the folder, watched first, is removed
    // after them, and the watch's changes come in order.
    bool LeftOnceAllSeen(int watch)
    {
        EXPECT_TRUE(DeleteFileA(Path("last.tmp").c_str()));
        EXPECT_TRUE(WaitUntil(kSeenWithinMs, [&] { return NameLeftSince(lastWatch); }))
            << "the last change was never seen";
        return NameLeftSince(watch);
    }

    // A name that leaves last, after whatever a test does.
    void WatchTheLastChange()
    {
        lastWatch = Watch("last.tmp");
        ASSERT_TRUE(CreateSmallFile(Path("last.tmp")));
    }

    std::string folder = MakeFreshFolder("name-watch");
    std::vector<int> watches;
    int lastWatch = kNoWatch;
};

struct ChangeCase {
    const char* name;
    std::function<bool(const std::string& tape, const std::string& folder)> change;
    bool left;
};

void PrintTo(const ChangeCase& row, std::ostream* out)
{
    *out << row.name;
}

class NameWatchChanges : public NameWatch, public testing::WithParamInterface<ChangeCase> {};

bool WrittenOn(const std::string& tape)
{
    HANDLE file = CreateFileA(tape.c_str(), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    bool wrote = file != INVALID_HANDLE_VALUE && WriteFile(file, "more", 4, &written, nullptr);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    return wrote;
}

bool MadeAnew(const std::string& tape)
{
    return DeleteFileA(tape.c_str()) && CreateSmallFile(tape);
}

std::string ShortName(const std::string& path)
{
    char alias[MAX_PATH];
    DWORD length = GetShortPathNameA(path.c_str(), alias, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::string(alias, length) : std::string();
}

}  // namespace

// The run's tape image, a long name with a short alias, made after the watch
// began, as the converter makes it; then another program's change.
TEST_P(NameWatchChanges, SeeTheNameLeaveOnlyWhenItDoes)
{
    const ChangeCase& c = GetParam();
    WatchTheLastChange();
    std::string tape = Path("long tape name.cdt");
    int watch = Watch("long tape name.cdt");
    ASSERT_TRUE(CreateSmallFile(tape));

    ASSERT_TRUE(c.change(tape, folder));

    EXPECT_EQ(LeftOnceAllSeen(watch), c.left);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, NameWatchChanges,
    testing::Values(
        ChangeCase{"Nothing", [](const std::string&, const std::string&) { return true; }, false},
        ChangeCase{"WrittenOn", [](const std::string& tape, const std::string&) {
                       return WrittenOn(tape);
                   }, false},
        ChangeCase{"AnotherRemoved", [](const std::string&, const std::string& folder) {
                       std::string other = folder + "\\other.cdt";
                       return CreateSmallFile(other) && DeleteFileA(other.c_str());
                   }, false},
        ChangeCase{"Removed", [](const std::string& tape, const std::string&) {
                       return DeleteFileA(tape.c_str()) != FALSE;
                   }, true},
        ChangeCase{"RemovedAndMadeAnew", [](const std::string& tape, const std::string&) {
                       return MadeAnew(tape);
                   }, true},
        ChangeCase{"RenamedAway", [](const std::string& tape, const std::string& folder) {
                       return MoveFileA(tape.c_str(), (folder + "\\moved.cdt").c_str()) != FALSE;
                   }, true},
        ChangeCase{"RemovedInCapitals", [](const std::string&, const std::string& folder) {
                       return DeleteFileA((folder + "\\LONG TAPE NAME.CDT").c_str()) != FALSE;
                   }, true},
        ChangeCase{"RemovedByItsShortName", [](const std::string& tape, const std::string&) {
                       std::string alias = ShortName(tape);
                       return !alias.empty() && alias != tape && DeleteFileA(alias.c_str());
                   }, true}),
    RowName());

// The watch stands once WatchName returns: a change made at once is seen,
// round after round in one folder.
TEST_F(NameWatch, StandsTheMomentItIsSet)
{
    std::string tape = Path("out.cdt");
    for (int round = 0; round < 20; ++round) {
        int watch = WatchName(tape.c_str());
        bool made = CreateSmallFile(tape) && MadeAnew(tape);
        bool seen = WaitUntil(kSeenWithinMs, [&] { return NameLeftSince(watch); });
        EndNameWatch(watch);
        ASSERT_TRUE(made);
        ASSERT_TRUE(seen) << "round " << round;
        ASSERT_TRUE(DeleteFileA(tape.c_str()));
    }
}

// Nothing asks the watch while more changes come than one read holds: the
// removal among them is not lost, whether the system hands them over in
// batches or reports that they overflowed.
TEST_F(NameWatch, SeesTheNameLeaveAmidMoreChangesThanOneReadHolds)
{
    std::string tape = Path("long tape name.cdt");
    int watch = Watch("long tape name.cdt");
    ASSERT_TRUE(CreateSmallFile(tape));
    for (int i = 0; i < 1500; ++i) {
        std::string other = Path("another tape image of the queue " + std::to_string(i) + ".cdt");
        ASSERT_TRUE(CreateSmallFile(other) && DeleteFileA(other.c_str())) << other;
    }
    ASSERT_TRUE(DeleteFileA(tape.c_str()));

    EXPECT_TRUE(WaitUntil(kSeenWithinMs, [&] { return NameLeftSince(watch); }));
}

// Nothing can be watched in a folder that is not there: whatever comes to
// the name is never taken for a run's.
TEST_F(NameWatch, AFolderThatCannotBeWatchedCountsAsLeft)
{
    EXPECT_TRUE(NameLeftSince(Watch("no folder\\out.cdt")));
    EXPECT_TRUE(NameLeftSince(kNoWatch));
}

// A queue's 1,000 tape images in one folder hold one handle of it, which
// goes with the last watch; the ids of ended watches are given again.
TEST_F(NameWatch, OneFolderOneWatchHoweverManyNames)
{
    int first = WatchName(Path("warm.cdt").c_str());
    EndNameWatch(first);
    DWORD self = GetCurrentProcessId();
    int handlesBefore = CountProcessHandles(self);
    ASSERT_GT(handlesBefore, 0);

    std::vector<int> many;
    for (int i = 0; i < 1000; ++i)
        many.push_back(WatchName(Path("tape " + std::to_string(i) + ".cdt").c_str()));
    int handlesWatching = CountProcessHandles(self);
    for (int watch : many)
        EndNameWatch(watch);
    int handlesAfter = CountProcessHandles(self);
    int again = WatchName(Path("again.cdt").c_str());
    EndNameWatch(again);

    EXPECT_EQ(handlesWatching, handlesBefore + 1);
    EXPECT_EQ(handlesAfter, handlesBefore);
    EXPECT_LT(again, 1000);
}
