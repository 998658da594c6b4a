#pragma once

// The named events that the fixture converter sets with --signal=NAME, so a
// test knows how far a run has got.

#include <windows.h>

#include <string>

// Named for this process: a run of the tests beside this one has its own.
inline std::string SignalName(const std::string& purpose)
{
    return "varkelto-" + purpose + "." + std::to_string(GetCurrentProcessId());
}

// Such an event, made for one test and closed with it.
struct ConverterSignal {
    explicit ConverterSignal(const std::string& purpose)
        : name(SignalName(purpose)), event(CreateEventA(nullptr, TRUE, FALSE, name.c_str()))
    {
    }
    ~ConverterSignal()
    {
        if (event)
            CloseHandle(event);
    }
    ConverterSignal(const ConverterSignal&) = delete;
    ConverterSignal& operator=(const ConverterSignal&) = delete;

    // The converter's action that sets it.
    std::string Action() const { return "--signal=" + name; }

    // True once the converter has set it, within `timeoutMs`.
    bool WaitSet(DWORD timeoutMs) const
    {
        return WaitForSingleObject(event, timeoutMs) == WAIT_OBJECT_0;
    }

    std::string name;
    HANDLE event;
};
