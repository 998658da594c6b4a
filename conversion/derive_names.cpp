#include "conversion/derive_names.h"

namespace {

// The path without its extension, ending with the dot the suffix follows.
// For a name without an extension and for one ending in a dot the file
// dialog reports 0 for one and the end of the name for the other (Windows
// and Wine the other way round), so the path's last character tells them
// apart.
template <typename Char>
std::basic_string<Char> Derived(const std::basic_string<Char>& path, std::size_t extensionOffset,
                                const Char* suffix)
{
    std::basic_string<Char> name;
    if (extensionOffset > 0 && extensionOffset < path.size()) {
        name = path.substr(0, extensionOffset);
    } else {
        name = path;
        if (name.empty() || name.back() != '.')
            name += '.';
    }
    return name + suffix;
}

// Both names, cut to their areas where they would not fit.
template <typename Char>
void Derive(const Char* path, std::size_t extensionOffset, Char (&destination)[kDerivedPathSize],
            Char (&tempFile)[kDerivedPathSize])
{
    static const Char cdt[] = {'c', 'd', 't', 0};
    static const Char tmp[] = {'t', 'm', 'p', 0};
    destination[0] = 0;
    AppendText(destination, Derived<Char>(path, extensionOffset, cdt).c_str());
    tempFile[0] = 0;
    AppendText(tempFile, Derived<Char>(path, extensionOffset, tmp).c_str());
}

}  // namespace

std::wstring DerivedName(const std::wstring& path, std::size_t extensionOffset,
                         const wchar_t* suffix)
{
    return Derived(path, extensionOffset, suffix);
}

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
