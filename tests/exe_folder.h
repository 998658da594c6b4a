#pragma once

#include <windows.h>

#include <cstring>
#include <string>

// The folder of the running exe, with its trailing backslash: the tests and
// the benchmarks are built beside the fixture converter and the program.
inline std::string ExeFolder()
{
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, sizeof self);
    return std::string(self, std::strrchr(self, '\\') + 1);
}
