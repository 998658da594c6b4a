#pragma once

// One loader algorithm the converter knows: the label the Type list shows and
// the switch that goes on the converter's command line (empty for "none").
struct LoaderEntry {
    const char* label;
    const char* switchText;
};

constexpr int kLoaderCount = 22;

// In list order: a row's position is both its Type list index and LoaderIndex.
extern const LoaderEntry LoaderTable[kLoaderCount];
