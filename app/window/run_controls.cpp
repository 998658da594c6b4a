#include "app/window/run_controls.h"

#include "app/window/resource.h"
#include "conversion/user_texts.h"

namespace {

struct ControlState {
    HWND control;
    bool enabled;
};

// The dialog's controls that a run disables, with how each was before.
constexpr int kMostControls = 16;
ControlState disabled[kMostControls];
int disabledCount = 0;
bool entered = false;
bool paneWasReadOnly = false;
// The pane takes the converter's output piece by piece, which its text
// limit would cut; the limit the user types against comes back after,
// unless the report has outgrown it: a pane at its limit takes no typing.
LRESULT paneLimit = 0;
char goCaption[32];

bool StaysUsable(HWND control)
{
    int id = GetDlgCtrlID(control);
    return id == IDC_GO || id == IDC_QUIT || id == IDC_LOG || id == IDC_RECORDINGS;
}

}  // namespace

void EnterRunLook(HWND dialog)
{
    HWND focus = GetFocus();
    disabledCount = 0;
    for (HWND child = GetWindow(dialog, GW_CHILD); child && disabledCount < kMostControls;
         child = GetWindow(child, GW_HWNDNEXT)) {
        if (StaysUsable(child))
            continue;
        disabled[disabledCount++] = {child, IsWindowEnabled(child) != FALSE};
        EnableWindow(child, FALSE);
    }

    HWND pane = GetDlgItem(dialog, IDC_LOG);
    paneWasReadOnly = (GetWindowLongA(pane, GWL_STYLE) & ES_READONLY) != 0;
    SendMessageA(pane, EM_SETREADONLY, TRUE, 0);
    paneLimit = SendMessageA(pane, EM_GETLIMITTEXT, 0, 0);
    SendMessageA(pane, EM_SETLIMITTEXT, 0, 0);

    HWND go = GetDlgItem(dialog, IDC_GO);
    GetWindowTextA(go, goCaption, sizeof goCaption);
    SetWindowTextA(go, kStopButton);
    // A disabled control has lost the focus; the keyboard keeps a place to go.
    if (focus && !IsWindowEnabled(focus))
        SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(go), TRUE);
    entered = true;
}

void LeaveRunLook(HWND dialog)
{
    if (!entered)
        return;
    entered = false;
    for (int i = 0; i < disabledCount; ++i)
        EnableWindow(disabled[i].control, disabled[i].enabled);
    HWND pane = GetDlgItem(dialog, IDC_LOG);
    SendMessageA(pane, EM_SETREADONLY, paneWasReadOnly, 0);
    if (GetWindowTextLengthW(pane) < paneLimit)
        SendMessageA(pane, EM_SETLIMITTEXT, static_cast<WPARAM>(paneLimit), 0);
    SetDlgItemTextA(dialog, IDC_GO, goCaption);
}
