#pragma once

// Makes the runner's next AssignProcessToJobObject fail, as it fails where
// the front-end itself runs in a job that takes no other: the process stays
// out of any job of the runner's. Only the runner's tests link this in; see
// failing_job_assignment.cpp.

#include <windows.h>

void FailNextJobAssignment();
