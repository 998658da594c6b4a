#include "app/open/start_arguments.h"

#include "app/open/queue_intake.h"

namespace {

// The shell quotes a name with blanks, so a folder such as C:\dir\ arrives
// as "C:\dir\", whose closing \" the command line's rules read as a quotation
// mark of the name's own: C:\dir". No Windows file name holds one, so a
// trailing one stands for the backslash it replaced.
void MendTrailingQuote(wchar_t* argument)
{
    wchar_t* last = nullptr;
    for (wchar_t* at = argument; *at != L'\0'; ++at)
        last = at;
    if (last && *last == L'"')
        *last = L'\\';
}

}  // namespace

StartArguments ReadStartArguments(int count, wchar_t* const* arguments,
                                  bool (*isFolder)(const wchar_t* name))
{
    std::vector<const wchar_t*> names;
    for (int i = 1; i < count; ++i) {
        // An empty argument ("") names nothing.
        if (arguments[i][0] == L'\0')
            continue;
        MendTrailingQuote(arguments[i]);
        names.push_back(arguments[i]);
    }
    StartArguments named;
    if (names.size() == 2 && !IsRecordingName(names[1]) && !isFolder(names[1])) {
        named.source = names[0];
        named.destination = names[1];
        return named;
    }
    named.names = names;
    return named;
}

std::size_t ExtensionOffset(const wchar_t* name)
{
    std::size_t length = 0;
    std::size_t afterDot = 0;  // 0: no dot in the last part yet
    for (; name[length] != L'\0'; ++length) {
        wchar_t unit = name[length];
        if (unit == L'\\' || unit == L'/' || unit == L':')
            afterDot = 0;
        else if (unit == L'.')
            afterDot = length + 1;
    }
    if (afterDot == 0)
        return length;
    return afterDot == length ? 0 : afterDot;
}
