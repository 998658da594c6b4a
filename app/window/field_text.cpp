/*
 * Sets a flag around each write to a field, so a change handler can ask whose change it sees.
 */
#include "app/window/field_text.h"

namespace {

bool settingField = false;

}  // namespace

void SetFieldText(HWND dialog, int id, const char* text)
{
    settingField = true;
    SetDlgItemTextA(dialog, id, text);
    // Left set, it would make the user's next typing pass for the program's.
    settingField = false;
}

void SetFieldText(HWND dialog, int id, const wchar_t* text)
{
    settingField = true;
    SetDlgItemTextW(dialog, id, text);
    settingField = false;
}

bool SettingFieldText()
{
    return settingField;
}
