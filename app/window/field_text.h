#pragma once

// The program's own texts in the Source and Destination fields, told apart
// from what the user types there.

#include <windows.h>

// Puts the program's own text into the Source or Destination field: only
// what the user types there counts as theirs.
void SetFieldText(HWND dialog, int id, const char* text);
void SetFieldText(HWND dialog, int id, const wchar_t* text);

// Whether the change the fields tell of now is SetFieldText's: its change
// notice comes before the call returns.
bool SettingFieldText();
