#include "app/open/pickers.h"

#include <commdlg.h>

#include <string>
#include <vector>

#include "app/open/open_from_shell.h"
#include "app/open/taken_names.h"
#include "conversion/request_platform.h"
#include "conversion/user_texts.h"

namespace {

// The Unicode dialogs, so that a name the ANSI code page cannot hold comes
// back as it is and can be refused, not as a look-alike.
OPENFILENAMEW MakeFileDialogRecord(HWND dialog, const wchar_t* filter, wchar_t* fileName,
                                   DWORD fileNameSize)
{
    OPENFILENAMEW record = {};
    record.lStructSize = OPENFILENAME_SIZE_VERSION_400W;
    record.hwndOwner = dialog;
    record.lpstrFilter = filter;
    record.nFilterIndex = 1;
    record.lpstrFile = fileName;
    record.nMaxFile = fileNameSize;
    record.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    return record;
}

// Room for the folder and a few thousand names chosen at once.
constexpr DWORD kPickedNamesSize = 1 << 18;

// Several names chosen: the folder, then each name, each ending in a zero,
// and one more zero. One name chosen: its full name alone.
std::vector<std::wstring> PickedNames(const wchar_t* picked, std::size_t nameOffset)
{
    std::vector<std::wstring> names;
    if (nameOffset == 0 || picked[nameOffset - 1] != L'\0') {
        names.push_back(picked);
        return names;
    }
    std::wstring folder = picked;
    if (folder.back() != L'\\')
        folder += L'\\';
    for (const wchar_t* name = picked + nameOffset; *name; name += lstrlenW(name) + 1)
        names.push_back(folder + name);
    return names;
}

// The dialogs move the current directory to every folder they show, and
// leave it there after Cancel too. The converter is looked for, and runs,
// in the current directory: it must stay the one the program started in.
bool ShowFileDialog(OPENFILENAMEW& record, bool save)
{
    wchar_t folder[MAX_PATH];
    DWORD length = GetCurrentDirectoryW(MAX_PATH, folder);
    BOOL picked = save ? GetSaveFileNameW(&record) : GetOpenFileNameW(&record);
    if (length > 0 && length < MAX_PATH)
        SetCurrentDirectoryW(folder);
    return picked == 1;
}

}  // namespace

void PickSource(HWND dialog, AppState& state)
{
    std::vector<wchar_t> picked(kPickedNamesSize, L'\0');
    OPENFILENAMEW record = MakeFileDialogRecord(dialog, kSourceFilter, picked.data(),
                                                kPickedNamesSize);
    record.Flags |= OFN_ALLOWMULTISELECT | OFN_EXPLORER;
    if (!ShowFileDialog(record, false)) {
        if (CommDlgExtendedError() == FNERR_BUFFERTOOSMALL)
            ShowRequestNotice(kTooManyPicked, NoticeKind::Failure);
        return;
    }
    std::vector<std::wstring> names = PickedNames(picked.data(), record.nFileOffset);
    if (names.size() == 1)
        TakeSource(dialog, state, picked.data(), record.nFileExtension);
    else
        TakeNames(dialog, state, names);
}

void PickDestination(HWND dialog, AppState& state)
{
    wchar_t picked[kPathSize] = L"";
    OPENFILENAMEW record = MakeFileDialogRecord(dialog, kDestinationFilter, picked, kPathSize);
    record.lpstrDefExt = kDestinationExtension;
    // Any new name may be given, and one that exists is asked about here, so
    // that Go does not ask again.
    record.Flags = (record.Flags & ~OFN_FILEMUSTEXIST) | OFN_OVERWRITEPROMPT;
    if (ShowFileDialog(record, true) && TakeDestination(dialog, state, picked))
        state.replaceAgreed = GetFileAttributesW(picked) != INVALID_FILE_ATTRIBUTES;
}
