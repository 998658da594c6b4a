#pragma once

#include <string>

// Under Wine, GetThreadTimes counts in the kernel's clock ticks, 10 ms
// apiece, for every thread: too coarse for a figure of tens of milliseconds.
// Linux keeps each thread's time in nanoseconds (/proc/PID/task/TID/schedstat),
// which a program under Wine reads through the Z: drive. The program's Linux
// process is the one whose command line names `exeLeaf` and whose Wine prefix
// is the bench's own (other helpers' programs run in prefixes of their own).
// Returns the milliseconds, or a negative figure where that cannot be read:
// not under Wine, or no such process, or more than one.
double LinuxCpuTimeMs(const std::string& exeLeaf);
