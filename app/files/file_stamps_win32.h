#pragma once

// What a name leads to on the file system, and whether two names lead to one
// file: the Windows side of the looks that the request's checks, its watch
// of the destination and a stop's clean-up make (conversion/request_platform.h
// declares StampFile, SameExistingFile, RemoveStampedFile and
// PutFileInPlace), and of the queue's look at where its tape images go
// (conversion/queue_platform.h: FolderKey, NamesAFolder).

#include <windows.h>

#include "conversion/request_platform.h"

// An open file as it stands, with the identity the file system gives it;
// Other for a folder or a handle that cannot be described (nullptr too).
FileStamp DescribeOpenFile(HANDLE file);

// A final name can be as long as any name the system takes, and is not cut.
constexpr DWORD kLongestFinalName = 32768;

// Whether two open files resolve to one name, as the file system compares
// names (case aside): how the same file is known where the file system gives
// no identity. A name so resolved sees through links and short names, but
// not that two hard links are one file.
bool SameFinalName(HANDLE one, HANDLE other);
