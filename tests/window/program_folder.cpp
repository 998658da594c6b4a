/*
 * Builds and clears the throwaway folders that the window tests run in. A program folder starts as
 * a fresh one, gets its executables copied in, and is handed back by path; an empty path means
 * failure, and a half-filled folder is removed first. Whoever receives a path removes the folder
 * later. Narrow paths are widened before a tree is deleted or a small file made, and symbolic
 * links are made and removed by Unix programs whose effect is polled for.
 */
#include "window/program_folder.h"

#include <windows.h>

#include <algorithm>

#include "exe_folder.h"
#include "window/window_driver.h"

std::string MakeFreshFolder(const std::string& purpose)
{
    char temp[MAX_PATH];
    if (!GetTempPathA(sizeof temp, temp))
        return std::string();

    // The name holds dots: a file picked in it has a dot before its own
    // name, where an extension must not be looked for.
    static int made = 0;
    std::string folder;
    // The process id keeps runs apart and the counter keeps calls within a run apart, as in
    // "varkeltogui.run.1234.1" and then "varkeltogui.run.1234.2". A name left behind by an earlier
    // process with the same id is stepped over; any other error ends the loop, which would
    // otherwise never finish.
    do {
        folder = std::string(temp) + "varkeltogui." + purpose + "." +
                 std::to_string(GetCurrentProcessId()) + "." + std::to_string(++made);
        if (CreateDirectoryA(folder.c_str(), nullptr))
            return folder;
    } while (GetLastError() == ERROR_ALREADY_EXISTS);
    return std::string();
}

bool PlaceConverter(const std::string& folder)
{
    return CopyFileA((ExeFolder() + "fixture_converter.exe").c_str(),
                     (folder + "\\varkelto.exe").c_str(), TRUE);
}

std::string MakeProgramFolder(bool withConverter)
{
    std::string folder = MakeFreshFolder();
    if (folder.empty())
        return folder;
    bool copied = CopyFileA((ExeFolder() + "varkeltogui.exe").c_str(),
                            (folder + "\\varkeltogui.exe").c_str(), TRUE);
    if (copied && withConverter)
        copied = PlaceConverter(folder);
    if (!copied) {
        RemoveFolder(folder);
        return std::string();
    }
    return folder;
}

std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.push_back(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    // The search's own order depends on the file system. This one compares characters, so
    // "take10.wav" comes before "take9.wav".
    std::sort(names.begin(), names.end());
    return names;
}

namespace {

// By the Unicode names: the ANSI form of a name the code page lacks would
// name no file.
bool RemoveWideFolder(const std::wstring& folder)
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = found.cFileName;
            // "." and ".." come up as directories too; following them would recurse into this same
            // folder or climb into its parent.
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                DeleteFileW((folder + L"\\" + name).c_str());
            else if (name != L"." && name != L"..")
                RemoveWideFolder(folder + L"\\" + name);
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    // Failed deletions above are not checked one by one: whatever is left keeps its folder from
    // being removed, so this result answers for the whole tree.
    return RemoveDirectoryW(folder.c_str());
}

}  // namespace

bool RemoveFolder(const std::string& folder)
{
    return RemoveWideFolder(Widened(folder));
}

namespace {

bool Exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

bool StartUnixProgram(const char* program, std::string commandLine, const std::string& folder)
{
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child = {};
    return CreateProcessA(program, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                          folder.c_str(), &startup, &child);
}

bool MakeSymbolicLink(const std::string& folder, const std::string& target,
                      const std::string& link)
{
    std::string path = folder + "\\" + link;
    // Started in `folder`, so the bare link name lands there and a relative target is resolved
    // from there.
    return StartUnixProgram("Z:\\bin\\ln", "/bin/ln -s \"" + target + "\" \"" + link + "\"",
                            folder) &&
           WaitUntil(kWaitMs, [&] { return Exists(path); });
}

bool RemoveSymbolicLink(const std::string& folder, const std::string& link)
{
    std::string path = folder + "\\" + link;
    return StartUnixProgram("Z:\\bin\\rm", "/bin/rm -f \"" + link + "\"", folder) &&
           WaitUntil(kWaitMs, [&] { return !Exists(path); });
}

bool CreateSmallFile(const std::string& path)
{
    return CreateSmallFile(Widened(path));
}

// For "C:\a\b\c.txt" the search from index 3 makes "C:\a", then "C:\a\b". CREATE_NEW then refuses
// a file that already exists, so the result is false for a duplicate.
bool CreateSmallFile(const std::wstring& path)
{
    // Past the drive's own backslash; a folder already there stays as it is.
    for (std::size_t at = path.find(L'\\', 3); at != std::wstring::npos;
         at = path.find(L'\\', at + 1))
        CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    WriteFile(file, "x", 1, &written, nullptr);
    CloseHandle(file);
    return true;
}

std::wstring Widened(const std::string& text)
{
    std::wstring wide(text.size() + 1, L'\0');
    // The length -1 converts the terminator too and counts it: "abc" gives 4 units, cut to 3
    // below. A failure gives 0 and so an empty text.
    int units = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, &wide[0],
                                    static_cast<int>(wide.size()));
    wide.resize(units > 0 ? static_cast<std::size_t>(units) - 1 : 0);
    return wide;
}
