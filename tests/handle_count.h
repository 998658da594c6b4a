#pragma once

#include <windows.h>

// The number of kernel handles process `pid` holds, from the system's handle
// table: GetProcessHandleCount reports 0 under Wine. -1 if it can't be read.
int CountProcessHandles(DWORD pid);
