#include "app/files/file_stamps_win32.h"

#include <cstring>
#include <string>

#include "conversion/queue_platform.h"
#include "runner/close_handle.h"

namespace {

// The file that `path` leads to, opened as the converter would open it: by
// its ANSI name, through symbolic links, never created, whoever else has it
// open. A folder does not open without backup semantics; it is no tape
// image, whatever happens inside it.
HANDLE OpenToDescribe(const char* path, DWORD access = FILE_READ_ATTRIBUTES)
{
    HANDLE file = CreateFileA(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    return file == INVALID_HANDLE_VALUE ? nullptr : file;
}

unsigned long long Wide(DWORD high, DWORD low)
{
    return (static_cast<unsigned long long>(high) << 32) | low;
}

// The name the file system resolves an open file to, through links and
// short names, on its volume's device; false if it gives none.
bool FinalName(HANDLE file, wchar_t (&name)[kLongestFinalName])
{
    DWORD length = GetFinalPathNameByHandleW(file, name, kLongestFinalName,
                                             FILE_NAME_NORMALIZED | VOLUME_NAME_NT);
    return length > 0 && length < kLongestFinalName;
}

// Only these say that nothing is there. Any other failure (access denied,
// a loop of links, a device that does not answer) may hide a file of the
// user's.
FileLook LookAfterFailure(DWORD error)
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? FileLook::Absent
                                                                          : FileLook::Other;
}

// The identity of an open file or folder into `stamp`.
void ReadIdentity(HANDLE file, const BY_HANDLE_FILE_INFORMATION& info, FileStamp& stamp)
{
    FILE_ID_INFO id;
    if (GetFileInformationByHandleEx(file, FileIdInfo, &id, sizeof id)) {
        static_assert(sizeof id.FileId.Identifier == 2 * sizeof stamp.index, "two halves");
        stamp.volume = id.VolumeSerialNumber;
        std::memcpy(&stamp.index, id.FileId.Identifier, sizeof stamp.index);
        std::memcpy(&stamp.indexHigh, id.FileId.Identifier + sizeof stamp.index,
                    sizeof stamp.indexHigh);
    } else {
        stamp.volume = info.dwVolumeSerialNumber;
        stamp.index = Wide(info.nFileIndexHigh, info.nFileIndexLow);
    }
}

// ".", ".." and "/" resolved, a relative name from the current directory.
std::wstring FullPath(const std::wstring& name)
{
    DWORD units = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    std::wstring full(units, L'\0');
    DWORD length = units > 0 ? GetFullPathNameW(name.c_str(), units, &full[0], nullptr) : 0;
    if (length == 0 || length >= units)
        return name;
    full.resize(length);
    return full;
}

// Case aside, as the file system compares names.
std::wstring Folded(std::wstring name)
{
    if (!name.empty())
        CharUpperBuffW(&name[0], static_cast<DWORD>(name.size()));
    return name;
}

std::wstring Hex(unsigned long long value)
{
    wchar_t digits[17];
    wsprintfW(digits, L"%08lX%08lX", static_cast<DWORD>(value >> 32), static_cast<DWORD>(value));
    return digits;
}

}  // namespace

// The open file as it stands, or Other for a folder or a handle that cannot
// be described. Its identity is FILE_ID_INFO's, 128 bits with a 64-bit
// volume serial number, where the system has it (Windows 8 on) and the file
// system gives it: ReFS ids do not fit in the 64 bits of the older call.
FileStamp DescribeOpenFile(HANDLE file)
{
    FileStamp stamp;
    BY_HANDLE_FILE_INFORMATION info;
    if (!file || file == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(file, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        stamp.look = FileLook::Other;
        return stamp;
    }
    stamp.look = FileLook::File;
    stamp.lastWrite = Wide(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime);
    stamp.size = Wide(info.nFileSizeHigh, info.nFileSizeLow);
    stamp.creation = Wide(info.ftCreationTime.dwHighDateTime, info.ftCreationTime.dwLowDateTime);
    ReadIdentity(file, info, stamp);
    return stamp;
}

FileStamp StampFile(const char* path)
{
    HANDLE file = OpenToDescribe(path);
    if (!file) {
        FileStamp stamp;
        stamp.look = LookAfterFailure(GetLastError());
        return stamp;
    }
    // Whatever opens and cannot be described is no tape image either.
    FileStamp stamp = DescribeOpenFile(file);
    CloseHandle(file);
    return stamp;
}

bool SameFinalName(HANDLE one, HANDLE other)
{
    // 64 KiB each, kept off the stack; needed only where identities tell
    // nothing.
    static wchar_t oneName[kLongestFinalName];
    static wchar_t otherName[kLongestFinalName];
    return FinalName(one, oneName) && FinalName(other, otherName) &&
           CompareStringOrdinal(oneName, -1, otherName, -1, TRUE) == CSTR_EQUAL;
}

bool SameExistingFile(const char* source, const char* destination)
{
    // Both stay open while they are compared: on some file systems a file's
    // index holds only while the file is open.
    HANDLE sourceFile = OpenToDescribe(source);
    HANDLE destinationFile = OpenToDescribe(destination);
    FileStamp sourceStamp = DescribeOpenFile(sourceFile);
    FileStamp destinationStamp = DescribeOpenFile(destinationFile);
    bool same = false;
    if (sourceStamp.look == FileLook::File && destinationStamp.look == FileLook::File) {
        same = IdentityKnown(sourceStamp) && IdentityKnown(destinationStamp)
                   ? SameIdentity(sourceStamp, destinationStamp)
                   : SameFinalName(sourceFile, destinationFile);
    }
    CloseIfOpen(sourceFile);
    CloseIfOpen(destinationFile);
    return same;
}

// Opened through links, judged and deleted by one handle, so that the file
// judged is the file deleted: DeleteFile would take a link itself on
// Windows, and whatever the name leads to by then.
bool RemoveStampedFile(const char* path, const FileStamp& stamp)
{
    HANDLE file = OpenToDescribe(path, DELETE | FILE_READ_ATTRIBUTES);
    FileStamp now = DescribeOpenFile(file);
    bool same = now.look == FileLook::File && SameFile(stamp, now);
    FILE_DISPOSITION_INFO disposition = {TRUE};
    bool removed = same && SetFileInformationByHandle(file, FileDispositionInfo, &disposition,
                                                      sizeof disposition);
    CloseIfOpen(file);
    return removed;
}

// A folder as the file system tells it apart: by its identity where it gives
// one, so that links, short names and other spellings count as it; else by
// the name it resolves to; else, for a folder that cannot be opened, by the
// name given.
std::wstring FolderKey(const std::wstring& named)
{
    std::wstring folder = FullPath(named);
    HANDLE handle = CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return L"name " + Folded(folder);
    FileStamp identity;
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileInformationByHandle(handle, &info))
        ReadIdentity(handle, info, identity);
    // Kept off the stack, as SameFinalName's.
    static wchar_t finalName[kLongestFinalName];
    std::wstring key = L"name " + Folded(folder);
    if (IdentityKnown(identity))
        key = L"id " + Hex(identity.volume) + Hex(identity.index) + Hex(identity.indexHigh);
    else if (FinalName(handle, finalName))
        key = L"final " + Folded(finalName);
    CloseHandle(handle);
    return key;
}

bool NamesAFolder(const char* path)
{
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Copies and deletes where the two names are on different volumes.
bool PutFileInPlace(const char* from, const char* to)
{
    return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED |
                                     MOVEFILE_WRITE_THROUGH) != FALSE;
}
