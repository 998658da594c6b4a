/*
 * Finds one process in Linux's /proc and adds up the CPU time of its threads. The search narrows
 * the numbered folders by command line, then by environment, and yields an empty folder name
 * unless exactly one is left; the caller turns that into -1. A file that can't be opened reads as
 * empty text, so a process that ends during the search just doesn't match.
 */
#include "bench/linux_thread_times.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// /proc's files report no size: read until the end.
std::string ReadWhole(const std::string& path)
{
    std::string text;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char piece[4096];
        std::size_t got = 0;
        while ((got = std::fread(piece, 1, sizeof piece, file)) > 0)
            text.append(piece, got);
        std::fclose(file);
    }
    return text;
}

std::vector<std::string> Entries(const std::string& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        // Processes and threads are listed by number; this drops the dot entries and names such as
        // self.
        if (found.cFileName[0] >= '0' && found.cFileName[0] <= '9')
            names.push_back(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

// The environment and the command line are zero-separated.
bool HoldsEntry(const std::string& zeroSeparated, const std::string& entry)
{
    // The zero on both sides keeps an entry ending in /a from matching one ending in /ab. The very
    // first entry has no zero before it, hence the second test at position 0.
    return zeroSeparated.find(std::string(1, '\0') + entry + std::string(1, '\0')) !=
               std::string::npos ||
           zeroSeparated.compare(0, entry.size() + 1, entry + std::string(1, '\0')) == 0;
}

std::string FindProcessFolder(const std::string& exeLeaf)
{
    const char* prefix = std::getenv("WINEPREFIX");
    if (!prefix)
        return "";
    std::string prefixEntry = std::string("WINEPREFIX=") + prefix;
    std::string match;
    for (const std::string& pid : Entries("Z:\\proc")) {
        std::string folder = "Z:\\proc\\" + pid;
        std::string commandLine = ReadWhole(folder + "\\cmdline");
        if (commandLine.find(exeLeaf) == std::string::npos)
            continue;
        if (!HoldsEntry(ReadWhole(folder + "\\environ"), prefixEntry))
            continue;
        if (!match.empty())
            return "";
        match = folder;
    }
    return match;
}

}  // namespace

double LinuxCpuTimeMs(const std::string& exeLeaf)
{
    std::string folder = FindProcessFolder(exeLeaf);
    if (folder.empty())
        return -1;
    double totalNs = 0;
    // The first number in schedstat is the time on the CPU, and strtod stops at the space after
    // it: "3500000 1200 7" adds 3.5 ms. Empty text adds 0.
    for (const std::string& tid : Entries(folder + "\\task"))
        totalNs += std::strtod(ReadWhole(folder + "\\task\\" + tid + "\\schedstat").c_str(), nullptr);
    return totalNs / 1e6;
}
