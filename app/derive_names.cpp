#include "app/derive_names.h"

#include <cstring>

namespace {

// The path without its extension, ending with the dot the suffix follows.
// For a name without an extension and for one ending in a dot the file
// dialog reports 0 for one and the end of the name for the other (Windows
// and Wine the other way round), so the path's last character tells them
// apart.
void WriteStem(const char* path, std::size_t extensionOffset, char (&area)[kDerivedPathSize])
{
    std::size_t length = std::strlen(path);
    area[0] = '\0';
    if (extensionOffset > 0 && extensionOffset < length) {
        AppendText(area, kDerivedPathSize, path, extensionOffset);
        return;
    }
    AppendText(area, kDerivedPathSize, path, length);
    if (length == 0 || path[length - 1] != '.')
        AppendText(area, ".");
}

}  // namespace

void DeriveOutputNames(const char* path, std::size_t extensionOffset,
                       char (&destination)[kDerivedPathSize], char (&tempFile)[kDerivedPathSize])
{
    WriteStem(path, extensionOffset, destination);
    AppendText(destination, "cdt");

    WriteStem(path, extensionOffset, tempFile);
    AppendText(tempFile, "tmp");
}
