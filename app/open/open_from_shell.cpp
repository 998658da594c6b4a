#include "app/open/open_from_shell.h"

#include <shlwapi.h>

#include "app/open/queue_intake.h"
#include "app/open/taken_names.h"
#include "app/queue/queue_view.h"
#include "app/files/file_stamps_win32.h"
#include "app/queue/request_platform_win32.h"
#include "conversion/counted_text.h"
#include "conversion/request_platform.h"
#include "conversion/text_area.h"
#include "conversion/user_texts.h"

namespace {

// Unlike a picked file, a named one may be a folder, which no converter
// takes; the rest is as the file dialog would have given it.
bool TakeNamedSource(HWND dialog, AppState& state, const wchar_t* source)
{
    if (IsFolder(source)) {
        ShowRequestNotice(kSourceIsAFolder, NoticeKind::Failure);
        return false;
    }
    return TakeSource(dialog, state, source, ExtensionOffset(source));
}

// A relative name is the current directory's, where the converter runs.
// Nothing else is changed: a trailing dot or blank stays for the run to
// refuse or take as Windows would.
std::wstring FullName(const std::wstring& name)
{
    if (!PathIsRelativeW(name.c_str()))
        return name;
    wchar_t current[MAX_PATH];
    DWORD length = GetCurrentDirectoryW(MAX_PATH, current);
    if (length == 0 || length >= MAX_PATH)
        return name;
    std::wstring full(current);
    if (full.back() != L'\\')
        full += L'\\';
    return full + name;
}

// A folder's name is never the converter's to receive: ".", ".." and the
// like are resolved, so that its recordings' names and a notice read plainly.
std::wstring FolderFullName(const std::wstring& name)
{
    DWORD units = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    std::wstring full(units, L'\0');
    DWORD length = units > 0 ? GetFullPathNameW(name.c_str(), units, &full[0], nullptr) : 0;
    if (length == 0 || length >= units)
        return FullName(name);
    full.resize(length);
    return full;
}

std::wstring InFolder(const std::wstring& folder, const wchar_t* name)
{
    std::wstring full = folder;
    if (!full.empty() && full.back() != L'\\' && full.back() != L'/')
        full += L'\\';
    return full + name;
}

// The files directly in a folder, not its subfolders nor theirs.
std::vector<std::wstring> FilesIn(const std::wstring& folder)
{
    std::vector<std::wstring> files;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileExW(InFolder(folder, L"*").c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE)
        return files;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            files.push_back(InFolder(folder, found.cFileName));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return files;
}

// By the file's UTF-16 name: a recording's need not be one the code page holds.
FileStamp IdentityOf(const std::wstring& name)
{
    HANDLE file = CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    FileStamp identity = DescribeOpenFile(file);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    return identity;
}

int ExplorerOrder(const wchar_t* a, const wchar_t* b)
{
    return StrCmpLogicalW(a, b);
}

bool SameButCase(const wchar_t* a, const wchar_t* b)
{
    return CompareStringOrdinal(a, -1, b, -1, TRUE) == CSTR_EQUAL;
}

const NameOrder kExplorerOrder = {ExplorerOrder, SameButCase};

void ShowNoRecordings(const std::vector<std::wstring>& folders)
{
    std::wstring notice = kNoRecordingsIn + folders.front();
    std::size_t others = folders.size() - 1;
    if (others > 0)
        notice += kNorInOthers + WideDecimal(others) +
                  (others == 1 ? kOtherFolder : kOtherFolders);
    ShowRequestNotice(notice, NoticeKind::Failure);
}

}  // namespace

bool IsFolder(const wchar_t* name)
{
    DWORD attributes = GetFileAttributesW(name);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void TakeNames(HWND dialog, AppState& state, const std::vector<std::wstring>& names)
{
    if (names.empty())
        return;
    if (names.size() == 1 && !IsFolder(names.front().c_str())) {
        TakeNamedSource(dialog, state, names.front().c_str());
        return;
    }

    std::vector<GivenName> given;
    for (const std::wstring& name : names) {
        GivenName named{FullName(name), IsFolder(name.c_str()), {}};
        if (named.isFolder) {
            named.fullName = FolderFullName(name);
            named.folderFiles = FilesIn(named.fullName);
        }
        given.push_back(std::move(named));
    }
    NamedRecordings named = RecordingsNamed(given);
    if (named.recordings.empty()) {
        ShowNoRecordings(named.foldersWithout);
        return;
    }

    std::vector<Candidate> candidates;
    candidates.reserve(named.recordings.size());
    for (std::wstring& recording : named.recordings) {
        FileStamp identity = IdentityOf(recording);
        candidates.push_back({std::move(recording), identity});
    }
    std::vector<std::wstring> recordings =
        OrderedWithoutTwins(std::move(candidates), kExplorerOrder);
    if (recordings.size() == 1)
        TakeNamedSource(dialog, state, recordings.front().c_str());
    else
        LoadQueue(dialog, state, std::move(recordings));
}

void TakeDroppedFiles(HWND dialog, AppState& state, HDROP drop)
{
    UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    std::vector<std::wstring> names;
    for (UINT i = 0; i < count; ++i) {
        UINT length = DragQueryFileW(drop, i, nullptr, 0);
        std::wstring name(length + 1, L'\0');
        if (length > 0 && DragQueryFileW(drop, i, &name[0], length + 1) == length) {
            name.resize(length);
            names.push_back(std::move(name));
        }
    }
    TakeNames(dialog, state, names);
}

void TakeStartArguments(HWND dialog, AppState& state, const StartArguments& named)
{
    if (named.source) {
        if (TakeNamedSource(dialog, state, named.source))
            TakeDestination(dialog, state, named.destination);
        return;
    }
    TakeNames(dialog, state, std::vector<std::wstring>(named.names.begin(), named.names.end()));
}
