#pragma once

#include <windows.h>

// The folder that holds the program's exe, without a trailing backslash.
// False if its name does not fit.
bool ProgramFolder(wchar_t (&folder)[MAX_PATH]);

// Whether a varkelto.exe is where starting the converter will look for it.
bool ConverterFound();
