#pragma once

#include <windows.h>

#include <thread>

#include "recorded_run_window.h"

// Stops every run, as a user would, should the test still be running
// `timeoutMs` after this was made: a run that does not end fails the test
// instead of holding it.
class RunWatchdog {
public:
    explicit RunWatchdog(DWORD timeoutMs)
        : done_(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
          thread_([this, timeoutMs, thread = GetCurrentThreadId()] {
              if (WaitForSingleObject(done_, timeoutMs) == WAIT_TIMEOUT)
                  PostThreadMessageA(thread, kStopMessage, 0, 0);
          })
    {
    }
    ~RunWatchdog()
    {
        SetEvent(done_);
        thread_.join();
        CloseHandle(done_);
    }
    RunWatchdog(const RunWatchdog&) = delete;
    RunWatchdog& operator=(const RunWatchdog&) = delete;

private:
    HANDLE done_;
    std::thread thread_;
};
