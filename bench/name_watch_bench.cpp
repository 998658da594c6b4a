// The watches of the runs' tape image names: what WatchName costs the
// window's thread for a folder's first name (the folder's watch set up) and
// for each further name in it, what EndNameWatch costs, the memory each
// watched folder holds, and how long after a file is deleted its watch says
// the name has left.
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_timing.h"
#include "conversion/request_platform.h"

namespace {

constexpr int kFolders = 100;
constexpr int kNamesInOne = 1000;
constexpr int kDeletions = 50;

std::string MadeFolder(const std::string& under, const std::string& name)
{
    std::string folder = under + "\\" + name;
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

SIZE_T CommittedBytes()
{
    PROCESS_MEMORY_COUNTERS_EX counters = {};
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                         sizeof counters);
    return counters.PagefileUsage;
}

bool MakeFile(const std::string& path)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(file);
    return true;
}

}  // namespace

int main()
{
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    std::string root = MadeFolder(temp, "name-watch-bench-" + std::to_string(GetCurrentProcessId()));
    std::vector<std::string> folders;
    for (int i = 0; i < kFolders; ++i)
        folders.push_back(MadeFolder(root, "folder " + std::to_string(i)));
    // The first watch's one-off costs (the file system's, the tables' first
    // allocations) stay out of the figures.
    EndNameWatch(WatchName((root + "\\warm.cdt").c_str()));

    std::vector<int> firsts;
    SIZE_T memoryBefore = CommittedBytes();
    double start = NowMs();
    for (const std::string& folder : folders)
        firsts.push_back(WatchName((folder + "\\tape.cdt").c_str()));
    double firstMs = (NowMs() - start) / kFolders;
    double memoryPerFolder = static_cast<double>(CommittedBytes() - memoryBefore) / kFolders;

    std::vector<int> names;
    start = NowMs();
    for (int i = 0; i < kNamesInOne; ++i)
        names.push_back(
            WatchName((folders[0] + "\\tape " + std::to_string(i) + ".cdt").c_str()));
    double furtherMs = (NowMs() - start) / kNamesInOne;

    start = NowMs();
    for (int watch : names)
        EndNameWatch(watch);
    double endMs = (NowMs() - start) / kNamesInOne;
    start = NowMs();
    for (int watch : firsts)
        EndNameWatch(watch);
    double lastEndMs = (NowMs() - start) / kFolders;
    // A folder is freed at the first look that finds its cancelled read
    // over, here the second round's first WatchName; the heap keeps the
    // memory for the next: a second round takes no more.
    Sleep(500);
    SIZE_T memoryAfterOne = CommittedBytes();
    for (const std::string& folder : folders)
        firsts.push_back(WatchName((folder + "\\again.cdt").c_str()));
    for (int i = 0; i < kFolders; ++i)
        EndNameWatch(firsts[kFolders + i]);
    Sleep(500);
    double memoryKeptPerFolder =
        (static_cast<double>(CommittedBytes()) - static_cast<double>(memoryAfterOne)) / kFolders;

    std::vector<double> seenMs;
    std::string tape = folders[0] + "\\seen.cdt";
    for (int i = 0; i < kDeletions; ++i) {
        int watch = WatchName(tape.c_str());
        MakeFile(tape);
        start = NowMs();
        DeleteFileA(tape.c_str());
        double deleted = NowMs();
        while (!NameLeftSince(watch) && NowMs() - deleted < 5000)
            Sleep(0);
        seenMs.push_back(NowMs() - deleted);
        EndNameWatch(watch);
    }

    for (const std::string& folder : folders)
        RemoveDirectoryA(folder.c_str());
    RemoveDirectoryA(root.c_str());

    std::printf("name watches (window's thread; %d folders, %d names in one)\n", kFolders,
                kNamesInOne);
    std::printf("  WatchName, a folder's first name:    %7.3f ms\n", firstMs);
    std::printf("  WatchName, a further name in it:     %7.3f ms\n", furtherMs);
    std::printf("  EndNameWatch, not the folder's last: %7.3f ms\n", endMs);
    std::printf("  EndNameWatch, the folder's last:     %7.3f ms\n", lastEndMs);
    std::printf("  committed bytes per watched folder:  %7.0f\n", memoryPerFolder);
    std::printf("  committed bytes more per folder, a second round: %.0f\n", memoryKeptPerFolder);
    std::printf("  deletion to NameLeftSince, median:   %7.3f ms (of %d)\n", Median(seenMs),
                kDeletions);
    return 0;
}
