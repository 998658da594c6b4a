// The watches of the runs' tape image names (conversion/request_platform.h:
// WatchName, NameLeftSince, EndNameWatch; TakeNameWatchChanges,
// name_watch_win32.h).
//
// One watch per folder, however many names in it are watched: a directory
// handle read with ReadDirectoryChangesW, overlapped, with neither an event
// nor a completion port; everything happens on the window's thread and
// nothing waits. WatchName issues a folder's first read before it returns,
// so the watch stands before the run's converter starts. A read that has
// completed is taken, and the next one issued, whenever NameLeftSince is
// asked and on the runs' tick: between two reads the system keeps the
// folder's changes for the handle, so none is missed, and an answer is
// never older than what the system has delivered. A thread of the watch's
// own would cost the working set about a mebibyte under Wine.
//
// Where a folder's watch cannot be set up, its changes overflowed the
// buffer, or a read fails (the folder gone), every name watched in it is
// marked left: a file at such a name is kept rather than taken for a run's.
//
// Who frees what: the names and folders are the window's thread's; a folder
// lives until its last name's watch ends. Its read is then cancelled and
// its handle closed, but the system may still write into its buffer and
// OVERLAPPED until the cancelled read has completed: such a folder waits
// among the closing ones, and is freed at the first look that finds its
// read over.

#include "app/files/name_watch_win32.h"

#include <windows.h>

#include <string>
#include <vector>

#include "conversion/queue_platform.h"
#include "conversion/request_platform.h"

namespace {

// Enough for some 1,200 changes of 20-character names between two reads;
// 64 KiB is also the most a read over the network takes.
constexpr DWORD kChangesBytes = 64 * 1024;

struct WatchedFolder {
    OVERLAPPED overlapped = {};
    HANDLE directory = INVALID_HANDLE_VALUE;
    std::wstring path;  // with its last separator
    std::wstring key;   // FolderKey's
    int names = 0;         // watched names in it
    bool reading = false;  // a read is issued and not yet taken
    std::vector<DWORD> changes = std::vector<DWORD>(kChangesBytes / sizeof(DWORD));
};

struct WatchedName {
    WatchedFolder* folder = nullptr;  // nullptr: left from the start
    std::wstring leaf;
    std::wstring shortLeaf;  // its 8.3 alias, where it has one of its own
    bool open = false;
    bool left = false;
};

std::vector<WatchedName> names;       // by watch id
std::vector<WatchedFolder*> folders;  // the ones names may join, reading
std::vector<WatchedFolder*> reading;  // every folder with a read to take
std::vector<WatchedFolder*> closing;  // cancelled, their reads not yet over

bool SameName(const wchar_t* name, int length, const std::wstring& other)
{
    return !other.empty() && CompareStringOrdinal(name, length, other.c_str(),
                                                  static_cast<int>(other.size()),
                                                  TRUE) == CSTR_EQUAL;
}

bool Read(WatchedFolder& folder)
{
    folder.reading = ReadDirectoryChangesW(folder.directory, folder.changes.data(), kChangesBytes,
                                           FALSE, FILE_NOTIFY_CHANGE_FILE_NAME, nullptr,
                                           &folder.overlapped, nullptr) != FALSE;
    return folder.reading;
}

void MarkAllLeft(const WatchedFolder& folder)
{
    for (WatchedName& name : names)
        if (name.open && name.folder == &folder)
            name.left = true;
}

void Drop(std::vector<WatchedFolder*>& list, const WatchedFolder& folder)
{
    for (WatchedFolder*& standing : list) {
        if (standing == &folder) {
            standing = list.back();
            list.pop_back();
            return;
        }
    }
}

// The 8.3 alias that the file at `path` has, as a leaf; empty where it has
// none of its own or is not there.
std::wstring ShortLeaf(const std::wstring& path, const std::wstring& leaf)
{
    wchar_t alias[MAX_PATH];
    DWORD length = GetShortPathNameW(path.c_str(), alias, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return std::wstring();
    std::wstring shortPath(alias, length);
    std::wstring shortLeaf = shortPath.substr(shortPath.find_last_of(L"\\/") + 1);
    return SameName(shortLeaf.c_str(), -1, leaf) ? std::wstring() : shortLeaf;
}

// A name can leave by its alias too: the alias is looked up as its
// file comes, since nothing is at a watched name when its watch begins but
// where the watch ends at once.
void TakeChanges(const WatchedFolder& folder)
{
    const BYTE* at = reinterpret_cast<const BYTE*>(folder.changes.data());
    for (;;) {
        const auto* change = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(at);
        int length = static_cast<int>(change->FileNameLength / sizeof(wchar_t));
        bool gone = change->Action == FILE_ACTION_REMOVED ||
                    change->Action == FILE_ACTION_RENAMED_OLD_NAME;
        bool came = change->Action == FILE_ACTION_ADDED ||
                    change->Action == FILE_ACTION_RENAMED_NEW_NAME;
        for (WatchedName& name : names) {
            if (!name.open || name.folder != &folder)
                continue;
            if (SameName(change->FileName, length, name.leaf)) {
                name.left = name.left || gone;
                if (came)
                    name.shortLeaf = ShortLeaf(folder.path + name.leaf, name.leaf);
            } else if (gone && SameName(change->FileName, length, name.shortLeaf)) {
                name.left = true;
            }
        }
        if (change->NextEntryOffset == 0)
            return;
        at += change->NextEntryOffset;
    }
}

// Takes the folder's read if it is over, and issues the next, until one is
// still pending: a read issued while changes wait may be over at once.
// False once the folder has no read standing, its names all marked left.
bool TakeFinishedReads(WatchedFolder& folder)
{
    while (HasOverlappedIoCompleted(&folder.overlapped)) {
        DWORD bytes = 0;
        BOOL done = GetOverlappedResult(folder.directory, &folder.overlapped, &bytes, FALSE);
        folder.reading = false;
        // No bytes: more changes came than the buffer holds, and which
        // is not known.
        if (done && bytes > 0)
            TakeChanges(folder);
        else
            MarkAllLeft(folder);
        if (!Read(folder)) {
            MarkAllLeft(folder);
            return false;
        }
    }
    return true;
}

void TakeAllFinishedReads()
{
    for (std::size_t i = 0; i < reading.size();) {
        WatchedFolder& folder = *reading[i];
        if (TakeFinishedReads(folder)) {
            ++i;
            continue;
        }
        Drop(folders, folder);
        reading[i] = reading.back();
        reading.pop_back();
    }
    for (std::size_t i = 0; i < closing.size();) {
        if (!HasOverlappedIoCompleted(&closing[i]->overlapped)) {
            ++i;
            continue;
        }
        delete closing[i];
        closing[i] = closing.back();
        closing.pop_back();
    }
}

// A new folder watch with its first read issued; nullptr if any step
// failed.
WatchedFolder* WatchFolder(const std::wstring& path, const std::wstring& key)
{
    auto* folder = new WatchedFolder;
    folder->path = path;
    folder->key = key;
    folder->directory = CreateFileW(path.c_str(), FILE_LIST_DIRECTORY,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
    if (folder->directory != INVALID_HANDLE_VALUE && Read(*folder)) {
        folders.push_back(folder);
        reading.push_back(folder);
        return folder;
    }
    if (folder->directory != INVALID_HANDLE_VALUE)
        CloseHandle(folder->directory);
    delete folder;
    return nullptr;
}

// A folder's other spellings, its short name or a link to it, join
// its watch too; the one spelling looks at nothing.
WatchedFolder* FolderToJoin(const std::wstring& path)
{
    for (WatchedFolder* folder : folders)
        if (SameName(path.c_str(), -1, folder->path))
            return folder;
    std::wstring key = FolderKey(path);
    for (WatchedFolder* folder : folders)
        if (folder->key == key)
            return folder;
    return WatchFolder(path, key);
}

// A free id, or a new one.
int FreeId()
{
    for (std::size_t id = 0; id < names.size(); ++id)
        if (!names[id].open)
            return static_cast<int>(id);
    names.emplace_back();
    return static_cast<int>(names.size()) - 1;
}

}  // namespace

void TakeNameWatchChanges()
{
    TakeAllFinishedReads();
}

int WatchName(const char* path)
{
    wchar_t wide[MAX_PATH];
    wchar_t full[MAX_PATH];
    wchar_t* leaf = nullptr;
    bool named = MultiByteToWideChar(CP_ACP, 0, path, -1, wide, MAX_PATH) > 0;
    DWORD length = named ? GetFullPathNameW(wide, MAX_PATH, full, &leaf) : 0;
    // A folder's changes come in order: the ones before this name's watch
    // are taken first, for the names they concern.
    TakeAllFinishedReads();
    int id = FreeId();
    WatchedName& name = names[id];
    name = WatchedName();
    name.open = true;
    if (length == 0 || length >= MAX_PATH || !leaf) {
        name.left = true;
        return id;
    }
    name.leaf = leaf;
    name.folder = FolderToJoin(std::wstring(full, leaf));
    if (!name.folder) {
        name.left = true;
        return id;
    }
    ++name.folder->names;
    return id;
}

bool NameLeftSince(int watch)
{
    if (watch == kNoWatch)
        return true;
    TakeAllFinishedReads();
    return names[watch].left;
}

void EndNameWatch(int watch)
{
    WatchedName& name = names[watch];
    name.open = false;
    WatchedFolder* folder = name.folder;
    if (!folder || --folder->names > 0)
        return;
    Drop(folders, *folder);
    Drop(reading, *folder);
    if (folder->reading)
        CancelIoEx(folder->directory, &folder->overlapped);
    CloseHandle(folder->directory);
    if (folder->reading && !HasOverlappedIoCompleted(&folder->overlapped))
        closing.push_back(folder);
    else
        delete folder;
}
