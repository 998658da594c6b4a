#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>

// `pattern` with each '#' replaced by the next of `counts` in decimal: the
// user's texts keep their counts in place, so a reword is one line.
std::string CountedText(const char* pattern, std::initializer_list<int> counts);

// `count` in decimal, for the texts kept in UTF-16: std::to_wstring would
// link in a whole printf.
std::wstring WideDecimal(std::size_t count);
