#include "window/program_folder.h"

#include <windows.h>

#include <algorithm>

#include "exe_folder.h"

std::string MakeProgramFolder(bool withConverter)
{
    char temp[MAX_PATH];
    if (!GetTempPathA(sizeof temp, temp))
        return std::string();

    // The name holds dots: a file picked in it has a dot before its own
    // name, where an extension must not be looked for.
    static int made = 0;
    std::string folder;
    do {
        folder = std::string(temp) + "varkeltogui.run." + std::to_string(GetCurrentProcessId()) +
                 "." + std::to_string(++made);
    } while (!CreateDirectoryA(folder.c_str(), nullptr) && GetLastError() == ERROR_ALREADY_EXISTS);

    bool copied = CopyFileA((ExeFolder() + "varkeltogui.exe").c_str(),
                            (folder + "\\varkeltogui.exe").c_str(), TRUE);
    if (copied && withConverter)
        copied = CopyFileA((ExeFolder() + "fixture_converter.exe").c_str(),
                           (folder + "\\varkelto.exe").c_str(), TRUE);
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
    std::sort(names.begin(), names.end());
    return names;
}

bool RemoveFolder(const std::string& folder)
{
    for (const std::string& name : FilesIn(folder))
        DeleteFileA((folder + "\\" + name).c_str());
    return RemoveDirectoryA(folder.c_str());
}

bool CreateSmallFile(const std::string& path)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    WriteFile(file, "x", 1, &written, nullptr);
    CloseHandle(file);
    return true;
}
