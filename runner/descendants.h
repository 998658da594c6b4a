#pragma once

#include <windows.h>

// The processes a run's child started, and theirs, found when the run was
// ended without a job; each held open until the run is released, so that
// neither its id nor its children's parent id can pass to another process.
struct Descendants {
    static constexpr int kMost = 64;
    HANDLE processes[kMost] = {};
    DWORD ids[kMost] = {};
    FILETIME madeAt[kMost] = {};
    int count = 0;

    Descendants() = default;
    Descendants(const Descendants&) = delete;
    Descendants& operator=(const Descendants&) = delete;

    ~Descendants()
    {
        for (int i = 0; i < count; ++i)
            CloseHandle(processes[i]);
    }
};
