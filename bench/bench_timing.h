#pragma once

#include <windows.h>

#include <algorithm>
#include <vector>

// Milliseconds on the performance counter; only differences mean anything.
inline double NowMs()
{
    LARGE_INTEGER frequency;
    LARGE_INTEGER count;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&count);
    return static_cast<double>(count.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// The median rather than the mean: a run slowed down by the rest of the
// machine moves it very little.
inline double Median(std::vector<double> runs)
{
    std::sort(runs.begin(), runs.end());
    std::size_t middle = runs.size() / 2;
    return runs.size() % 2 ? runs[middle] : (runs[middle - 1] + runs[middle]) / 2;
}
