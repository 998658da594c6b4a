#pragma once

#include <cstddef>
#include <string>

#include "conversion/text_area.h"

// From a picked source path and the offset of its extension, as the file
// dialog reports it: the proposed destination (".cdt") and the temporary
// file's path (".tmp"). An offset of 0, or at or past the end, means "no
// extension": ".cdt" and ".tmp" go behind the whole path, whose own
// trailing dot, if any, serves as theirs.
void DeriveOutputNames(const char* path, std::size_t extensionOffset,
                       char (&destination)[kDerivedPathSize], char (&tempFile)[kDerivedPathSize]);
// The same in UTF-16, for a typed name the ANSI code page cannot hold, with
// the offset in UTF-16 units.
void DeriveOutputNames(const wchar_t* path, std::size_t extensionOffset,
                       wchar_t (&destination)[kDerivedPathSize],
                       wchar_t (&tempFile)[kDerivedPathSize]);

// The one rule behind both, on a name of any length: `path` without its
// extension, which starts at `extensionOffset` as above, then `suffix`
// behind the dot ("cdt", "tmp").
std::wstring DerivedName(const std::wstring& path, std::size_t extensionOffset,
                         const wchar_t* suffix);
