#pragma once

#include <windows.h>

// Once `ready` is set (within 10 s), ends every child of process `parent`
// that runs `exeName`, from outside, as a user's task manager would.
void EndChildrenWhenReady(HANDLE ready, DWORD parent, const char* exeName);

// The id of a child of process `parent` that runs `exeName`, or 0.
DWORD ChildProcessId(DWORD parent, const char* exeName);
