#include "conversion/command_line.h"

#include "conversion/loader_table.h"
#include "conversion/request_platform.h"

// Program name, the longest switch, both paths at their longest with every
// byte a doubled backslash, and the quotes.
static_assert(kCommandLineSize > (sizeof "varkelto.exe " - 1) + kLongestSwitch + 2 +
                                     2 * (kPathSize - 1) + 3 + 2 * (kPathSize - 1) + 1,
              "the longest command line must fit");

namespace {

// How many backslash characters `path` ends in. Characters, not bytes: in a
// double-byte code page the second byte of a character may be 0x5C.
std::size_t TrailingBackslashes(const char* path)
{
    std::size_t run = 0;
    for (const char* at = path; *at != '\0'; ++at) {
        if (IsLeadByte(*at) && at[1] != '\0') {
            ++at;
            run = 0;
        } else {
            run = *at == '\\' ? run + 1 : 0;
        }
    }
    return run;
}

bool AppendQuoted(char (&commandLine)[kCommandLineSize], const char* path)
{
    bool fits = AppendText(commandLine, "\"");
    fits &= AppendText(commandLine, path);
    for (std::size_t i = TrailingBackslashes(path); i > 0; --i)
        fits &= AppendText(commandLine, "\\");
    fits &= AppendText(commandLine, "\"");
    return fits;
}

}  // namespace

bool BuildCommandLine(const char* switchText, const char* source, const char* destination,
                      char (&commandLine)[kCommandLineSize])
{
    bool fits = CopyText(commandLine, "varkelto.exe ");
    fits &= AppendText(commandLine, switchText);
    fits &= AppendText(commandLine, " ");
    fits &= AppendQuoted(commandLine, source);
    fits &= AppendText(commandLine, " ");
    fits &= AppendQuoted(commandLine, destination);
    return fits;
}
