#include "app/files/tape_image_file_win32.h"

#include <cstdint>

bool SummariseOpenTapeImage(HANDLE file, TapeImageSummary& summary)
{
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file, &size) || static_cast<unsigned long long>(size.QuadPart) > SIZE_MAX)
        return false;
    if (size.QuadPart == 0) {
        // A mapping of no bytes cannot be made.
        summary = ReadTapeImage(nullptr, 0);
        return true;
    }
    // While a view is mapped the file cannot be made shorter under it
    // (SetEndOfFile fails), so the view never ends before the size read here.
    HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (!mapping)
        return false;
    const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
    if (view) {
        summary = ReadTapeImage(static_cast<const unsigned char*>(view),
                                static_cast<std::size_t>(size.QuadPart));
        UnmapViewOfFile(view);
    }
    CloseHandle(mapping);
    return view != nullptr;
}

// Opened as the converter opens its destination: by the ANSI name, a
// relative one from the current directory, whoever else has it open.
bool SummariseTapeImage(const char* path, TapeImageSummary& summary)
{
    HANDLE file = CreateFileA(path, GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    bool read = SummariseOpenTapeImage(file, summary);
    CloseHandle(file);
    return read;
}
