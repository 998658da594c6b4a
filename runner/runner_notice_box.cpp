#include "runner/runner_notice.h"

#include <windows.h>

void ShowRunnerNotice(const char* message)
{
    MessageBoxA(nullptr, message, "Error", MB_OK | MB_ICONWARNING);
}
