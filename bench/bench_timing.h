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

// The longest the dialog took to answer a WM_NULL, asked every `everyMs`,
// while its log pane (`pane`) still grows once the closing notice shows: a
// finished report's rest goes in a slice at a time, under the notice too.
// The pane has ended when its length has stayed the same for half a second.
inline double LongestAnswerWhilePaneGrows(HWND dialog, HWND pane, DWORD everyMs, DWORD timeoutMs)
{
    constexpr double kSettledMs = 500;
    double longest = 0;
    double start = NowMs();
    double changed = start;
    DWORD_PTR length = 0;
    SendMessageTimeoutA(pane, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, timeoutMs, &length);
    while (NowMs() - changed < kSettledMs && NowMs() - start < timeoutMs) {
        double asked = NowMs();
        DWORD_PTR result = 0;
        if (!SendMessageTimeoutA(dialog, WM_NULL, 0, 0, SMTO_NORMAL, timeoutMs, &result))
            return timeoutMs;
        longest = std::max(longest, NowMs() - asked);
        DWORD_PTR now = 0;
        SendMessageTimeoutA(pane, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, timeoutMs, &now);
        if (now != length) {
            length = now;
            changed = NowMs();
        }
        Sleep(everyMs);
    }
    return longest;
}
