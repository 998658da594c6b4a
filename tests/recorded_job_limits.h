#pragma once

// The limits the runner gives its jobs, as it hands them to the system.
// Wine 8 keeps a job's limits but reports none back (QueryInformationJobObject
// gives 0 flags, even through the job's own handle), so they cannot be read
// from inside the converter here; see recorded_job_limits.cpp.

#include <windows.h>

// The limit flags of the last job given any, or 0; ForgetJobLimits clears it.
DWORD LastJobLimitFlags();
void ForgetJobLimits();
