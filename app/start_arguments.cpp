/*
 * Sorts the command line into a source with its destination or a plain list of names, and finds
 * where a name's extension starts.
 */
#include "app/start_arguments.h"

#include "app/queue_intake.h"

StartArguments ReadStartArguments(int count, const wchar_t* const* arguments,
                                  bool (*isFolder)(const wchar_t* name))
{
    StartArguments named;
    // Argument 0 is the program, so 3 means two names.
    if (count == 3 && !IsRecordingName(arguments[2]) && !isFolder(arguments[2])) {
        named.source = arguments[1];
        named.destination = arguments[2];
        return named;
    }
    for (int i = 1; i < count; ++i)
        named.names.push_back(arguments[i]);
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
    // "tape.wav" gives 5, "a.b\tape" its length 8, "tape." 0.
    if (afterDot == 0)
        return length;
    return afterDot == length ? 0 : afterDot;
}
