#include "app/open/converter_search.h"

#include "conversion/text_area.h"

namespace {

constexpr wchar_t kConverterName[] = L"varkelto.exe";

// The longest value an environment variable can have, PATH's too.
constexpr DWORD kLongestVariable = 32767;
// Five folders (one with "\System" added) and a separator each, then PATH.
constexpr std::size_t kSearchListSize = 5 * (MAX_PATH + 8) + kLongestVariable;
wchar_t searchList[kSearchListSize];
wchar_t pathVariable[kLongestVariable];

void AddFolder(const wchar_t* folder)
{
    AppendText(searchList, folder);
    AppendText(searchList, L";");
}

// The folders CreateProcess searches for a program named without a folder,
// in its order: the program's own, the current one (unless
// NoDefaultCurrentDirectoryInExePath is set), the 32-bit and the 16-bit
// system folders, the Windows folder, then PATH. SearchPath's own order
// differs: it puts the current folder after the system folders while
// SafeProcessSearchMode is on, and ignores that variable.
void MakeSearchList()
{
    searchList[0] = L'\0';
    wchar_t folder[MAX_PATH];
    if (ProgramFolder(folder))
        AddFolder(folder);
    if (NeedCurrentDirectoryForExePathW(kConverterName))
        AddFolder(L".");
    UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length > 0 && length < MAX_PATH)
        AddFolder(folder);
    length = GetWindowsDirectoryW(folder, MAX_PATH);
    if (length > 0 && length < MAX_PATH) {
        AppendText(searchList, folder);
        AddFolder(L"\\System");
        AddFolder(folder);
    }
    DWORD pathLength = GetEnvironmentVariableW(L"PATH", pathVariable, kLongestVariable);
    if (pathLength > 0 && pathLength < kLongestVariable)
        AppendText(searchList, pathVariable);
}

}  // namespace

bool ProgramFolder(wchar_t (&folder)[MAX_PATH])
{
    DWORD length = GetModuleFileNameW(nullptr, folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return false;
    wchar_t* nameStart = folder + length;
    while (nameStart > folder && nameStart[-1] != L'\\')
        --nameStart;
    if (nameStart == folder)
        return false;
    // A drive's root keeps its backslash: "C:" alone is another folder.
    bool root = nameStart - folder == 3 && folder[1] == L':';
    *(root ? nameStart : nameStart - 1) = L'\0';
    return true;
}

bool ConverterFound()
{
    MakeSearchList();
    wchar_t found[MAX_PATH];
    DWORD length = SearchPathW(searchList, kConverterName, nullptr, MAX_PATH, found, nullptr);
    if (length == 0)
        return false;
    if (length >= MAX_PATH)
        return true;  // there, under a name too long to look at
    // A folder of that name cannot be started.
    DWORD attributes = GetFileAttributesW(found);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}
