#pragma once

// Makes the runner's next ResumeThread fail, as the system lets it fail: the
// call goes to the system through a handle that lacks the right to resume.
// Only the runner's tests link this in; see failing_resume_thread.cpp.

#include <windows.h>

void FailNextResumeThread();

// The process whose thread the failed call was for; 0 before one failed.
DWORD ProcessOfFailedResume();
