#pragma once

#include <string>
#include <vector>

// The runner's notices, in the order it showed them.
std::vector<std::string>& RecordedRunnerNotices();
