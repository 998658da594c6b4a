#pragma once

#include <windows.h>

// Closes a handle the runner holds, if it holds one, and forgets it, so that
// the one place that releases a run's handles may run on any path.
inline void CloseIfOpen(HANDLE& handle)
{
    if (handle) {
        CloseHandle(handle);
        handle = nullptr;
    }
}
