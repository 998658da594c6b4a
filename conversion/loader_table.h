#pragma once

#include <cstddef>
#include <string>

// One loader algorithm the converter knows: the label the Type list shows and
// the switch that goes on the converter's command line (empty for "none").
struct LoaderEntry {
    const char* label;
    const char* switchText;
};

constexpr int kLoaderCount = 22;

// In list order: a row's position is both its Type list index and LoaderIndex.
// Defined here so that the sizes built on it can be worked out by the compiler.
inline constexpr LoaderEntry LoaderTable[kLoaderCount] = {
    {"none", ""},
    {"Alternative way (/alter)", "/alter"},
    {"'Appleby' loader algorithm (/appleby)", "/appleby"},
    {"'Cassys' loader algorithm (/cassys)", "/cassys"},
    {"'Standard' loader algorithm (/standard)", "/standard"},
    {"'Micro-Key' loader algorithm (/microkey)", "/microkey"},
    {"'Spectrum variant 3' loader algorithm (/specvar3)", "/specvar3"},
    {"'Speedlock Data' loader algorithm (/sldata)", "/sldata"},
    {"'Speedlock Data 2' loader algorithm (/sldata2)", "/sldata2"},
    {"'Speedlock Data 3' loader algorithm (/sldata3)", "/sldata3"},
    {"'Bleepload V1' loader algorithm (/bleepv1)", "/bleepv1"},
    {"'Codemasters' loader algorithm (/codem)", "/codem"},
    {"'Ricochet' loader algorithm (/ricochet)", "/ricochet"},
    {"'Bleepload V2' loader algorithm (/bleepv2)", "/bleepv2"},
    {"'Spectrum ROM' loader algorithm (/spec)", "/spec"},
    {"'US Gold' loader algorithm (/usgold)", "/usgold"},
    {" Auto detect Speedlock V1 blocks (/slauto) ", "/slauto"},
    {"'Speedlock V0' loader algorithm (/slock0)", "/slock0"},
    {"'Speedlock V1' loader algorithm (/slock1)", "/slock1"},
    {"'Speedlock V2' loader algorithm (/slock2)", "/slock2"},
    {"'Speedlock V3' loader algorithm (/slock3)", "/slock3"},
    {"'Speedlock V4' loader algorithm (/slock4)", "/slock4"},
};

constexpr std::size_t LongestSwitchLength()
{
    std::size_t longest = 0;
    for (const LoaderEntry& entry : LoaderTable) {
        std::size_t length = std::char_traits<char>::length(entry.switchText);
        if (length > longest)
            longest = length;
    }
    return longest;
}

// The report and the command line are sized for it.
constexpr std::size_t kLongestSwitch = LongestSwitchLength();
