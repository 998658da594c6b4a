#pragma once

// A fresh folder for one run of the program, so each test starts from
// nothing and sees only the files it put there.

#include <string>
#include <vector>

// A new folder under the temporary folder holding a copy of the built
// varkeltogui.exe and, when `withConverter`, the fixture converter copied as
// varkelto.exe, where the program looks first. Empty on failure.
std::string MakeProgramFolder(bool withConverter);

// Deletes the folder and the files in it (it holds no subfolders).
bool RemoveFolder(const std::string& folder);

// Creates a small file, for the file dialogs that want existing files.
bool CreateSmallFile(const std::string& path);

// The names of the files in the folder, sorted.
std::vector<std::string> FilesIn(const std::string& folder);
