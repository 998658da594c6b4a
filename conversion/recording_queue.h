#pragma once

#include <string>
#include <vector>

// The recordings loaded for one Go; empty while the fields hold a single source.
struct RecordingQueue {
    std::vector<std::wstring> recordings;  // full names, Explorer's order, no file twice
    std::wstring imageFolder;              // empty: each tape image beside its recording
    std::wstring note;                     // below the list: folders named without recordings
};

// The tape image a recording makes: its derived name (NAME.cdt, as a picked source
// gives), beside it or in `imageFolder`.
std::wstring TapeImageFor(const std::wstring& recording, const std::wstring& imageFolder);
