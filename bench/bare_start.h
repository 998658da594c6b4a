#pragma once

#include <string>

// The floor a capture is measured against: starts `commandLine` as the runner
// does, but with its standard output on the null device, and waits for it.
// `creationFlags` go to CreateProcess as they are. Returns the milliseconds
// taken; ends the bench if the command won't start.
double TimeBareStart(std::string commandLine, unsigned long creationFlags = 0);
