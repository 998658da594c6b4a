/*
 * Routes the exe's calls through InformationOfTests, which passes them to the system unless a
 * living FileIdsStandIn has set the shared flag and answer below.
 */
#include "window/file_ids_stand_in.h"

namespace {

using InformationCall = BOOL(WINAPI*)(HANDLE, FILE_INFO_BY_HANDLE_CLASS, LPVOID, DWORD);

bool standingIn = false;
FileIds answer = FileIds::Others;

BOOL WINAPI InformationOfTests(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID into,
                               DWORD size)
{
    // Looked up by name, once: a direct call would go through the replaced import pointer and come
    // back here without end.
    static auto system = reinterpret_cast<InformationCall>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetFileInformationByHandleEx")));
    if (!standingIn || kind != FileIdInfo)
        return system(file, kind, into, size);
    if (answer == FileIds::None) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!system(file, kind, into, size))
        return FALSE;
    auto* bytes = static_cast<unsigned char*>(into);
    // Volume number and file id are both inverted, 0x00 to 0xFF, so equal files still compare
    // equal.
    for (DWORD i = 0; i < sizeof(FILE_ID_INFO); ++i)
        bytes[i] = static_cast<unsigned char>(~bytes[i]);
    return TRUE;
}

}  // namespace

// The name MinGW gives the import pointer of the stdcall call.
extern "C" InformationCall informationImport asm("__imp__GetFileInformationByHandleEx@16");
InformationCall informationImport = InformationOfTests;

FileIdsStandIn::FileIdsStandIn(FileIds answered)
{
    answer = answered;
    standingIn = true;
}

FileIdsStandIn::~FileIdsStandIn()
{
    // The flag is shared and not counted: with two objects alive, the first destroyed ends both.
    standingIn = false;
}
