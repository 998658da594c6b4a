#include "app/open/derive_names.h"

namespace {

template <typename Char>
std::size_t Length(const Char* text)
{
    std::size_t length = 0;
    while (text[length] != 0)
        ++length;
    return length;
}

// The path without its extension, ending with the dot the suffix follows.
// For a name without an extension and for one ending in a dot the file
// dialog reports 0 for one and the end of the name for the other (Windows
// and Wine the other way round), so the path's last character tells them
// apart.
template <typename Char>
void WriteStem(const Char* path, std::size_t extensionOffset, Char (&area)[kDerivedPathSize])
{
    static const Char dot[] = {'.', 0};
    std::size_t length = Length(path);
    area[0] = 0;
    if (extensionOffset > 0 && extensionOffset < length) {
        AppendText(area, kDerivedPathSize, path, extensionOffset);
        return;
    }
    AppendText(area, kDerivedPathSize, path, length);
    if (length == 0 || path[length - 1] != '.')
        AppendText(area, dot);
}

template <typename Char>
void Derive(const Char* path, std::size_t extensionOffset, Char (&destination)[kDerivedPathSize],
            Char (&tempFile)[kDerivedPathSize])
{
    static const Char cdt[] = {'c', 'd', 't', 0};
    static const Char tmp[] = {'t', 'm', 'p', 0};
    WriteStem(path, extensionOffset, destination);
    AppendText(destination, cdt);

    WriteStem(path, extensionOffset, tempFile);
    AppendText(tempFile, tmp);
}

}  // namespace

void DeriveOutputNames(const char* path, std::size_t extensionOffset,
                       char (&destination)[kDerivedPathSize], char (&tempFile)[kDerivedPathSize])
{
    Derive(path, extensionOffset, destination, tempFile);
}

void DeriveOutputNames(const wchar_t* path, std::size_t extensionOffset,
                       wchar_t (&destination)[kDerivedPathSize],
                       wchar_t (&tempFile)[kDerivedPathSize])
{
    Derive(path, extensionOffset, destination, tempFile);
}
