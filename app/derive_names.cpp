#include "app/derive_names.h"

#include <cstring>

void DeriveOutputNames(const char* path, std::size_t extensionOffset,
                       char (&destination)[kDerivedPathSize], char (&tempFile)[kDerivedPathSize])
{
    // Windows reports 0 for a name ending in a dot, and Wine for every name
    // without an extension; either way the name itself is kept whole.
    std::size_t length = std::strlen(path);
    std::size_t stem = (extensionOffset == 0 || extensionOffset > length) ? length : extensionOffset;

    destination[0] = '\0';
    AppendText(destination, kDerivedPathSize, path, stem);
    AppendText(destination, "cdt");

    tempFile[0] = '\0';
    AppendText(tempFile, kDerivedPathSize, path, stem);
    AppendText(tempFile, "tmp");
}
