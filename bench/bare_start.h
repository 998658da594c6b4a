#pragma once

#include <string>

// The floor a capture is measured against: starts `commandLine` as the runner
// does, but with its standard output on the null device, and waits for it.
// Returns the milliseconds taken; ends the bench if the command won't start.
double TimeBareStart(std::string commandLine);
