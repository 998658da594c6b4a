#pragma once

#include <initializer_list>
#include <string>

// `pattern` with each '#' replaced by the next of `counts` in decimal: the
// user's texts keep their counts in place, so a reword is one line.
std::string CountedText(const char* pattern, std::initializer_list<int> counts);
