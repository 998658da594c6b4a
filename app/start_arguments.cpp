#include "app/start_arguments.h"

StartArguments ReadStartArguments(int count, const wchar_t* const* arguments)
{
    StartArguments named;
    if (count > 3) {
        named.tooMany = true;
        return named;
    }
    if (count > 1)
        named.source = arguments[1];
    if (count > 2)
        named.destination = arguments[2];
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
