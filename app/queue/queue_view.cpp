#include "app/queue/queue_view.h"

#include <shlobj.h>

#include <utility>

#include "app/queue/log_pane_win32.h"
#include "app/window/ansi_text.h"
#include "app/window/field_text.h"
#include "app/window/progress_win32.h"
#include "app/window/resource.h"
#include "conversion/counted_text.h"
#include "conversion/queue_request.h"
#include "conversion/report.h"
#include "conversion/user_texts.h"

namespace {

std::wstring QueueList(const RecordingQueue& queue)
{
    std::wstring list = FromAnsi(BuildReportHead());
    const wchar_t* lineBreak = L"";
    for (const std::wstring& recording : queue.recordings) {
        list += lineBreak;
        list += recording;
        list += kQueueArrow;
        list += TapeImageFor(recording, queue.imageFolder);
        lineBreak = L"\r\n ";
    }
    if (!queue.note.empty())
        list += L"\r\n " + queue.note;
    return list;
}

// A long queue's list outgrows the text the pane takes by default, and a
// pane at its limit takes no typing.
void ShowInPane(HWND dialog, const std::wstring& text)
{
    HWND pane = GetDlgItem(dialog, IDC_LOG);
    CompleteLogText();
    SetWindowTextW(pane, text.c_str());
    if (GetWindowTextLengthW(pane) >= SendMessageW(pane, EM_GETLIMITTEXT, 0, 0))
        SendMessageW(pane, EM_SETLIMITTEXT, 0, 0);
}

// While a queue is loaded no keystroke in either field may throw it away.
void SetFieldsTyped(HWND dialog, bool typed)
{
    SendDlgItemMessageW(dialog, IDC_SOURCE, EM_SETREADONLY, typed ? FALSE : TRUE, 0);
    SendDlgItemMessageW(dialog, IDC_DEST, EM_SETREADONLY, typed ? FALSE : TRUE, 0);
}

// The picker opens at the folder `lParam` names.
int CALLBACK OpenAtFolder(HWND picker, UINT message, LPARAM, LPARAM folder)
{
    if (message == BFFM_INITIALIZED)
        SendMessageW(picker, BFFM_SETSELECTIONW, TRUE, folder);
    return 0;
}

// The folder that holds `recording`.
std::wstring FolderOf(const std::wstring& recording)
{
    std::size_t end = recording.find_last_of(L"\\/");
    if (end == std::wstring::npos)
        return std::wstring();
    // A drive's root keeps its backslash: "C:" alone is a current directory.
    return recording.substr(0, end == 2 && recording[1] == L':' ? 3 : end);
}

// SHBrowseForFolder hands back an item list for the shell's allocator.
bool BrowseForFolder(HWND dialog, const std::wstring& startIn, std::wstring& folder)
{
    BROWSEINFOW browse = {};
    browse.hwndOwner = dialog;
    browse.lpszTitle = kImageFolderTitle;
    browse.lpfn = OpenAtFolder;
    browse.lParam = reinterpret_cast<LPARAM>(startIn.c_str());
    // The resizable kind, which can also make a new folder. No BIF_EDITBOX:
    // Wine reads a name typed there from the desktop, not the folder chosen.
    browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    // It may move the current directory as the file dialogs do; the
    // converter is looked for, and runs, in the one the program started in.
    wchar_t current[MAX_PATH];
    DWORD length = GetCurrentDirectoryW(MAX_PATH, current);
    PIDLIST_ABSOLUTE item = SHBrowseForFolderW(&browse);
    if (length > 0 && length < MAX_PATH)
        SetCurrentDirectoryW(current);
    if (!item)
        return false;
    wchar_t path[MAX_PATH];
    bool named = SHGetPathFromIDListW(item, path) != FALSE;
    CoTaskMemFree(item);
    if (named)
        folder = path;
    return named;
}

}  // namespace

void LoadQueue(HWND dialog, AppState& state, std::vector<std::wstring> recordings,
               const std::wstring& note)
{
    state.queue.recordings = std::move(recordings);
    state.queue.imageFolder.clear();
    state.queue.note = note;
    ShowNoWork(dialog);
    ShowQueue(dialog, state.queue);
}

void ShowQueue(HWND dialog, const RecordingQueue& queue)
{
    std::wstring loaded =
        kQueueLoaded + WideDecimal(queue.recordings.size()) + kQueueRecordings + kQueueWayBack;
    std::wstring where = queue.imageFolder.empty() ? kImagesBeside : kImagesInto + queue.imageFolder;
    SetFieldText(dialog, IDC_SOURCE, loaded.c_str());
    SetFieldText(dialog, IDC_DEST, where.c_str());
    SetFieldsTyped(dialog, false);
    ShowInPane(dialog, QueueList(queue));
    LoadQueueModel(queue);
}

void LeaveQueue(HWND dialog, AppState& state)
{
    if (state.queue.recordings.empty())
        return;
    state.queue = RecordingQueue();
    ShowNoWork(dialog);
    CompleteLogText();
    LoadQueueModel(state.queue);
    SetFieldsTyped(dialog, true);
    SetFieldText(dialog, IDC_DEST, L"");
    state.destinationChosen = false;
    SetDlgItemTextA(dialog, IDC_LOG, BuildReportHead());
}

void PickImageFolder(HWND dialog, AppState& state)
{
    std::wstring folder;
    std::wstring first = state.queue.recordings.empty() ? std::wstring() : state.queue.recordings[0];
    if (!BrowseForFolder(dialog, FolderOf(first), folder))
        return;
    state.queue.imageFolder = folder;
    ShowQueue(dialog, state.queue);
}
