#include "conversion/counted_text.h"

std::string CountedText(const char* pattern, std::initializer_list<int> counts)
{
    std::string text;
    const int* next = counts.begin();
    for (const char* c = pattern; *c; ++c) {
        if (*c == '#' && next != counts.end())
            text += std::to_string(*next++);
        else
            text += *c;
    }
    return text;
}

std::wstring WideDecimal(std::size_t count)
{
    std::string digits = std::to_string(count);
    return std::wstring(digits.begin(), digits.end());
}
