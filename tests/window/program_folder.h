#pragma once

// A fresh folder for one run of the program, so each test starts from
// nothing and sees only the files it put there.

#include <string>
#include <vector>

// A new, empty folder under the temporary folder, its name saying what it
// is for. Empty on failure.
std::string MakeFreshFolder(const std::string& purpose = "run");

// Copies the fixture converter into `folder` as varkelto.exe.
bool PlaceConverter(const std::string& folder);

// A fresh folder holding a copy of the built varkeltogui.exe and, when
// `withConverter`, the fixture converter as varkelto.exe, where the program
// looks first. Empty on failure.
std::string MakeProgramFolder(bool withConverter);

// Deletes the folder and everything in it, whatever the names.
bool RemoveFolder(const std::string& folder);

// Wine starts a Unix program named by its Unix path on drive Z: as a Unix
// process, here in `folder`, on the test's own X display. What it gives
// back are no handles (Wine 8: a null process handle, a leftover value for
// the thread): the caller waits for what the program does, and they are
// never closed, since closing them closes whatever handle of ours has that
// value (once the driver's job, which ended the program under test).
bool StartUnixProgram(const char* program, std::string commandLine, const std::string& folder);

// Makes `link` in `folder` a symbolic link to `target` (relative to the
// folder). Wine 8's CreateSymbolicLinkW returns TRUE and makes nothing, so
// the link is made on the Linux side, where Wine follows it.
bool MakeSymbolicLink(const std::string& folder, const std::string& target,
                      const std::string& link);
// Removes such a link while its target is still there. Under Wine,
// DeleteFile on a link deletes its target and leaves the link, which then
// leads nowhere, cannot be opened and keeps its folder from being removed.
bool RemoveSymbolicLink(const std::string& folder, const std::string& link);

// Creates a small file, for the file dialogs that want existing files, and
// the folders on its way.
bool CreateSmallFile(const std::string& path);
bool CreateSmallFile(const std::wstring& path);

// The names of the files in the folder, sorted.
std::vector<std::string> FilesIn(const std::string& folder);

// The Unicode form of a text in the ANSI code page, such as the folders
// made here.
std::wstring Widened(const std::string& text);
