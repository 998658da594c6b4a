#pragma once

// The rules by which names given at once (a drop, the picker's several
// files, the command line) become the recordings of a queue. The file
// system and Explorer's order are the caller's: it passes what they say.

#include <string>
#include <vector>

#include "conversion/request_platform.h"

// Whether a name is a recording's by its extension: .voc .csw .wav .iff
// .aif .aiff, in any case.
bool IsRecordingName(const std::wstring& name);

// One name as the file system knows it.
struct GivenName {
    std::wstring fullName;
    bool isFolder = false;
    std::vector<std::wstring> folderFiles;  // a folder's files directly in it, full names
};

// What the names hold: every file named, whatever its extension, and the
// recordings directly in each folder; in the order given, twins included.
struct NamedRecordings {
    std::vector<std::wstring> recordings;
    std::vector<std::wstring> foldersWithout;  // folders that added no recording
};

NamedRecordings RecordingsNamed(const std::vector<GivenName>& given);

// A file and its identity on its volume where the file system gives one:
// two spellings, a short name or a link of one file share it.
struct Candidate {
    std::wstring name;
    FileStamp identity;
};

// The platform's comparisons of two full names.
struct NameOrder {
    int (*compare)(const wchar_t*, const wchar_t*);        // Explorer's order
    bool (*sameButCase)(const wchar_t*, const wchar_t*);  // equal as the file system compares
};

// The candidates in `order`, each file once: by its identity where both are
// known, else by its name; of two names for one file the first in order stays.
std::vector<std::wstring> OrderedWithoutTwins(std::vector<Candidate> candidates,
                                              const NameOrder& order);
