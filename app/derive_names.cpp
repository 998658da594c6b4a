#include "app/derive_names.h"

#include <cstring>

namespace {

// The path without its extension, ending with the dot the suffix follows.
// The file dialog reports 0 or the end of the name when there is no
// extension, or when the name ends in a dot: Windows and Wine each use one
// for either case, so the path's last character tells them apart.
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
