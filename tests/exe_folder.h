#pragma once

#include <windows.h>

#include <string>

// The folder of the running exe, with its trailing backslash: the tests and
// the benchmarks are built beside the fixture converter and the program.
inline std::string ExeFolder()
{
    // The path may be longer than MAX_PATH. A name that does not fit is cut
    // to the buffer, and only a length that fills the buffer tells.
    std::string self(MAX_PATH, '\0');
    DWORD length;
    while ((length = GetModuleFileNameA(nullptr, &self[0], static_cast<DWORD>(self.size()))) >= self.size())
        self.resize(self.size() * 2);
    self.resize(length);
    return self.substr(0, self.rfind('\\') + 1);
}
