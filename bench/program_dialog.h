#pragma once

#include <windows.h>

// The program's main dialog, made in this process from the built
// varkeltogui.exe's own template and under its manifest (which decides the
// edit control class the log pane gets), so a bench measures the pane the
// program ships. Ends the bench if the exe has no such template.
HWND OpenProgramDialog(DLGPROC procedure);
