#include "app/open_from_shell.h"

#include "app/pickers.h"
#include "conversion/request_platform.h"
#include "conversion/text_area.h"
#include "conversion/user_texts.h"

namespace {

// Unlike a picked file, a named one may be a folder, which no converter
// takes; the rest is as the file dialog would have given it.
bool TakeNamedSource(HWND dialog, AppState& state, const wchar_t* source)
{
    DWORD attributes = GetFileAttributesW(source);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        ShowRequestNotice(kSourceIsAFolder, NoticeKind::Failure);
        return false;
    }
    return TakeSource(dialog, state, source, ExtensionOffset(source));
}

}  // namespace

void TakeDroppedFiles(HWND dialog, AppState& state, HDROP drop)
{
    if (DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) != 1) {
        ShowRequestNotice(kSeveralDropped, NoticeKind::Failure);
        return;
    }
    // One unit more than a path: a longer name, cut there, still needs more
    // than 259 bytes in any code page and is refused as too long.
    wchar_t dropped[kPathSize + 1];
    if (DragQueryFileW(drop, 0, dropped, kPathSize + 1) > 0)
        TakeNamedSource(dialog, state, dropped);
}

void TakeStartArguments(HWND dialog, AppState& state, const StartArguments& named)
{
    if (named.tooMany) {
        ShowRequestNotice(kUsage, NoticeKind::Failure);
        return;
    }
    if (named.source && TakeNamedSource(dialog, state, named.source) && named.destination)
        TakeDestination(dialog, state, named.destination);
}
