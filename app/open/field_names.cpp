#include "app/open/field_names.h"

#include "app/window/ansi_text.h"
#include "app/window/field_text.h"
#include "conversion/derive_names.h"
#include "app/queue/queue_view.h"
#include "app/window/resource.h"
#include "app/open/start_arguments.h"

namespace {

// The extension's offset comes in UTF-16 units; the derived names are cut
// in bytes, more of them in a double-byte code page.
std::size_t AnsiOffset(const wchar_t* source, std::size_t units)
{
    std::size_t length = static_cast<std::size_t>(lstrlenW(source));
    int counted = static_cast<int>(units < length ? units : length);
    if (counted == 0)
        return 0;
    return static_cast<std::size_t>(
        WideCharToMultiByte(CP_ACP, 0, source, counted, nullptr, 0, nullptr, nullptr));
}

// The names `path`, the ANSI form of `source`, proposes.
void ProposeNames(HWND dialog, AppState& state, const char* path, const wchar_t* source,
                  std::size_t extensionOffset)
{
    char destination[kDerivedPathSize];
    DeriveOutputNames(path, AnsiOffset(source, extensionOffset), destination, state.tempFilePath);
    SetFieldText(dialog, IDC_DEST, destination);
}

// A typed source proposes as a taken one does. One the code page cannot
// hold, or only in more than 259 bytes, still gives its tape image's name,
// in UTF-16, so that Go names the source as what to mend; no report shows
// its temporary file.
void ProposeForTypedSource(HWND dialog, AppState& state)
{
    // One unit more than a path, as Go reads it.
    wchar_t typed[kPathSize + 1];
    GetDlgItemTextW(dialog, IDC_SOURCE, typed, kPathSize + 1);
    if (typed[0] == L'\0') {
        SetFieldText(dialog, IDC_DEST, "");
        state.tempFilePath[0] = '\0';
        return;
    }
    std::size_t extensionOffset = ExtensionOffset(typed);
    char path[kPathSize];
    if (ToAnsi(typed, path) == AnsiForm::Exact) {
        ProposeNames(dialog, state, path, typed, extensionOffset);
        return;
    }
    wchar_t destination[kDerivedPathSize];
    wchar_t tempFile[kDerivedPathSize];
    DeriveOutputNames(typed, extensionOffset, destination, tempFile);
    SetFieldText(dialog, IDC_DEST, destination);
    state.tempFilePath[0] = '\0';
}

}  // namespace

void ShowTakenSource(HWND dialog, AppState& state, const char* path, const wchar_t* source,
                     std::size_t extensionOffset)
{
    SetFieldText(dialog, IDC_SOURCE, path);
    ProposeNames(dialog, state, path, source, extensionOffset);
    state.sourceTyped = false;
    state.destinationChosen = false;
}

void ShowTakenDestination(HWND dialog, AppState& state, const char* path)
{
    SetFieldText(dialog, IDC_DEST, path);
    state.destinationChosen = true;
}

// Once the user has named both by hand, no temporary file is derived from
// either, as at start.
void OnFieldEdited(HWND dialog, AppState& state, int id)
{
    if (SettingFieldText())
        return;
    if (id == IDC_SOURCE) {
        // A name typed over a queue's line is a single source again.
        LeaveQueue(dialog, state);
        state.sourceTyped = true;
        if (state.destinationChosen)
            state.tempFilePath[0] = '\0';
        else
            ProposeForTypedSource(dialog, state);
        return;
    }
    // Emptied, it takes the next source's name again.
    state.destinationChosen = GetWindowTextLengthW(GetDlgItem(dialog, IDC_DEST)) > 0;
    if (state.sourceTyped && state.destinationChosen)
        state.tempFilePath[0] = '\0';
}
