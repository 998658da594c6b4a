// The watches of the runs' tape image names (conversion/request_platform.h:
// WatchName, NameLeftSince, EndNameWatch).
//
// One watch per folder, however many names in it are watched: a directory
// handle read with ReadDirectoryChangesW, every folder's reads completing on
// one I/O completion port that one thread waits on. The window's thread sets
// up a folder's watch and issues its first read itself before WatchName
// returns, so the watch stands before the run's converter starts; the thread
// takes each batch of changes, marks the watched names that were removed or
// renamed away, and reads again. The window's thread never waits for the
// thread but for the lock of the table, which each side holds only to read
// or mark names.
//
// Where a folder's watch cannot be set up, its changes overflowed the
// buffer, or a read fails (the folder gone), every name watched in it is
// marked left: a file at such a name is kept rather than taken for a run's.
//
// Who frees what: the window's thread owns the names; a folder lives until
// its last name's watch ends. Its read is then cancelled and its handle
// closed, and the thread frees it when the cancelled read comes back; a
// folder without a read pending is freed at once.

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
    int names = 0;          // watched names in it
    bool inUse = false;     // a read is pending, or the thread takes its changes
    bool closing = false;   // its last name's watch has ended
    std::vector<DWORD> changes = std::vector<DWORD>(kChangesBytes / sizeof(DWORD));
};

struct WatchedName {
    WatchedFolder* folder = nullptr;  // nullptr: left from the start
    std::wstring leaf;
    std::wstring shortLeaf;  // its 8.3 alias, where it has one of its own
    bool open = false;
    bool left = false;
};

CRITICAL_SECTION lock;
HANDLE port = nullptr;
std::vector<WatchedName> names;      // by watch id
std::vector<WatchedFolder*> folders;  // the ones names may join

class Locked {
public:
    Locked() { EnterCriticalSection(&lock); }
    ~Locked() { LeaveCriticalSection(&lock); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
};

bool SameName(const wchar_t* name, int length, const std::wstring& other)
{
    return !other.empty() && CompareStringOrdinal(name, length, other.c_str(),
                                                  static_cast<int>(other.size()),
                                                  TRUE) == CSTR_EQUAL;
}

bool Read(WatchedFolder& folder)
{
    folder.inUse = ReadDirectoryChangesW(folder.directory, folder.changes.data(), kChangesBytes,
                                           FALSE, FILE_NOTIFY_CHANGE_FILE_NAME, nullptr,
                                           &folder.overlapped, nullptr) != FALSE;
    return folder.inUse;
}

// Locked.
void MarkAllLeft(const WatchedFolder& folder)
{
    for (WatchedName& name : names)
        if (name.open && name.folder == &folder)
            name.left = true;
}

// Locked. No more names join it.
void Retire(WatchedFolder& folder)
{
    for (WatchedFolder*& standing : folders) {
        if (standing == &folder) {
            standing = folders.back();
            folders.pop_back();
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

// Locked. A name can leave by its alias too: the alias is looked up as its
// file comes, since nothing is at a watched name when its watch begins but
// where the watch ends at once.
void TakeChanges(WatchedFolder& folder, std::vector<std::wstring>& arrived)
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
                    arrived.push_back(name.leaf);
            } else if (gone && SameName(change->FileName, length, name.shortLeaf)) {
                name.left = true;
            }
        }
        if (change->NextEntryOffset == 0)
            return;
        at += change->NextEntryOffset;
    }
}

void NoteAliases(WatchedFolder& folder, const std::vector<std::wstring>& arrived)
{
    for (const std::wstring& leaf : arrived) {
        std::wstring alias = ShortLeaf(folder.path + leaf, leaf);
        Locked held;
        for (WatchedName& name : names)
            if (name.open && name.folder == &folder && name.leaf == leaf)
                name.shortLeaf = alias;
    }
}

DWORD WINAPI WatchChanges(void*)
{
    for (;;) {
        DWORD bytes = 0;
        ULONG_PTR key = 0;
        OVERLAPPED* overlapped = nullptr;
        BOOL done = GetQueuedCompletionStatus(port, &bytes, &key, &overlapped, INFINITE);
        if (!overlapped)
            continue;
        auto* folder = reinterpret_cast<WatchedFolder*>(key);
        std::vector<std::wstring> arrived;
        {
            Locked held;
            if (folder->closing) {
                delete folder;
                continue;
            }
            // No bytes: more changes came than the buffer holds, and which
            // is not known.
            if (done && bytes > 0)
                TakeChanges(*folder, arrived);
            else
                MarkAllLeft(*folder);
        }
        // The file system's calls outside the lock: the folder stays in use
        // meanwhile, so the window's thread does not free it.
        NoteAliases(*folder, arrived);
        Locked held;
        if (folder->closing) {
            delete folder;
            continue;
        }
        if (!Read(*folder)) {
            MarkAllLeft(*folder);
            Retire(*folder);
        }
    }
}

// Once, on the window's thread. False leaves every name to be left from
// the start.
bool StartWatching()
{
    static bool started = false;
    static bool working = false;
    if (started)
        return working;
    started = true;
    InitializeCriticalSection(&lock);
    port = CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1);
    if (!port)
        return false;
    HANDLE thread = CreateThread(nullptr, 0, WatchChanges, nullptr, 0, nullptr);
    if (!thread)
        return false;
    CloseHandle(thread);
    working = true;
    return true;
}

// Locked. A new folder watch with its first read issued; nullptr if any
// step failed.
WatchedFolder* WatchFolder(const std::wstring& path, const std::wstring& key)
{
    auto* folder = new WatchedFolder;
    folder->path = path;
    folder->key = key;
    folder->directory = CreateFileW(path.c_str(), FILE_LIST_DIRECTORY,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
    if (folder->directory != INVALID_HANDLE_VALUE &&
        CreateIoCompletionPort(folder->directory, port, reinterpret_cast<ULONG_PTR>(folder), 0) &&
        Read(*folder)) {
        folders.push_back(folder);
        return folder;
    }
    if (folder->directory != INVALID_HANDLE_VALUE)
        CloseHandle(folder->directory);
    delete folder;
    return nullptr;
}

// Locked. A folder's other spellings, its short name or a link to it, join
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

// Locked. A free id, or a new one.
int FreeId()
{
    for (std::size_t id = 0; id < names.size(); ++id)
        if (!names[id].open)
            return static_cast<int>(id);
    names.emplace_back();
    return static_cast<int>(names.size()) - 1;
}

}  // namespace

int WatchName(const char* path)
{
    bool working = StartWatching();
    wchar_t wide[MAX_PATH];
    wchar_t full[MAX_PATH];
    wchar_t* leaf = nullptr;
    bool named = MultiByteToWideChar(CP_ACP, 0, path, -1, wide, MAX_PATH) > 0;
    DWORD length = named ? GetFullPathNameW(wide, MAX_PATH, full, &leaf) : 0;
    Locked held;
    int id = FreeId();
    WatchedName& name = names[id];
    name = WatchedName();
    name.open = true;
    if (!working || length == 0 || length >= MAX_PATH || !leaf) {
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
    Locked held;
    return names[watch].left;
}

void EndNameWatch(int watch)
{
    Locked held;
    WatchedName& name = names[watch];
    name.open = false;
    WatchedFolder* folder = name.folder;
    if (!folder || --folder->names > 0)
        return;
    Retire(*folder);
    folder->closing = true;
    CancelIoEx(folder->directory, &folder->overlapped);
    CloseHandle(folder->directory);
    if (!folder->inUse)
        delete folder;
}
