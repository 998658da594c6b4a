#pragma once

// What GetFileInformationByHandleEx answers for FileIdInfo until
// ~FileIdsStandIn: every call in the test exe goes through its import
// pointer, which file_ids_stand_in.cpp defines in place of the system's
// import library, and on to the system unchanged while none is made. Wine
// gives FILE_ID_INFO the numbers of the older GetFileInformationByHandle, so
// only other numbers show which call a stamp took. Other classes go through.

#include <windows.h>

enum class FileIds {
    Others,  // the system's numbers, each bit turned: none the older call gives
    None,    // fails as before Windows 8, or on a file system without them
};

struct FileIdsStandIn {
    explicit FileIdsStandIn(FileIds answer);
    ~FileIdsStandIn();
    FileIdsStandIn(const FileIdsStandIn&) = delete;
    FileIdsStandIn& operator=(const FileIdsStandIn&) = delete;
};
