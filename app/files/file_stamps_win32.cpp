#include "app/files/file_stamps_win32.h"

#include <cstring>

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
    bool same = now.look == FileLook::File && SameIdentity(stamp, now);
    FILE_DISPOSITION_INFO disposition = {TRUE};
    bool removed = same && SetFileInformationByHandle(file, FileDispositionInfo, &disposition,
                                                      sizeof disposition);
    CloseIfOpen(file);
    return removed;
}

// Copies and deletes where the two names are on different volumes.
bool PutFileInPlace(const char* from, const char* to)
{
    return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED |
                                     MOVEFILE_WRITE_THROUGH) != FALSE;
}
