#pragma once

#include <string>
#include <vector>

// The floor a queue of quick recordings is measured against: each command
// started as the runner starts a converter (hidden, without a console
// window, suspended until it is in a kill-on-close job of its own), its
// output read from a pipe to its end and the child waited for; `atOnce` of
// them at a time, each next one as soon as one has ended. Returns the
// milliseconds from the first start to the last end; ends the bench if a
// command won't start.
double TimeBareStartsAtOnce(const std::vector<std::string>& commandLines, int atOnce);
