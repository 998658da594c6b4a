/*
 * Lets the user choose the source or the destination in a Windows file dialog and puts the path
 * into the matching field; a chosen source also fills the destination field and the temporary
 * file's path with derived names.
 */
#include "app/pickers.h"

#include <commdlg.h>

#include "app/derive_names.h"
#include "app/resource.h"

namespace {

// Description and pattern pairs; the literal's own zero ends the list.
const char kSourceFilter[] = "Fichier wave\0*.wav\0Tous les fichiers\0*.*\0";
const char kDestinationFilter[] = "Fichier CDT\0*.cdt\0";

// The record only points at `filter` and `fileName`, so both must live until the dialog returns.
// Taking the array by reference, with its size, keeps nMaxFile true to the buffer.
OPENFILENAMEA MakeFileDialogRecord(HWND dialog, const char* filter, char (&fileName)[kPathSize])
{
    OPENFILENAMEA record = {};
    record.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
    record.hwndOwner = dialog;
    record.lpstrFilter = filter;
    record.nFilterIndex = 1;
    record.lpstrFile = fileName;
    record.nMaxFile = kPathSize;
    record.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    return record;
}

}  // namespace

void PickSource(HWND dialog, AppState& state)
{
    char path[kPathSize] = "";
    OPENFILENAMEA record = MakeFileDialogRecord(dialog, kSourceFilter, path);
    if (GetOpenFileNameA(&record) != 1)
        return;

    char destination[kDerivedPathSize];
    DeriveOutputNames(path, record.nFileExtension, destination, state.tempFilePath);
    SetDlgItemTextA(dialog, IDC_SOURCE, path);
    SetDlgItemTextA(dialog, IDC_DEST, destination);
}

void PickDestination(HWND dialog)
{
    char path[kPathSize] = "";
    OPENFILENAMEA record = MakeFileDialogRecord(dialog, kDestinationFilter, path);
    if (GetSaveFileNameA(&record) == 1)
        SetDlgItemTextA(dialog, IDC_DEST, path);
}
