#include "conversion/text_area.h"

#include <cstring>
#include <cwchar>

namespace {

std::size_t BoundedLength(const char* text, std::size_t limit)
{
    return strnlen(text, limit);
}

std::size_t BoundedLength(const wchar_t* text, std::size_t limit)
{
    return wcsnlen(text, limit);
}

template <typename Char>
bool Append(Char* area, std::size_t areaSize, const Char* text, std::size_t length)
{
    if (areaSize == 0)
        return length == 0 || text[0] == 0;

    std::size_t used = BoundedLength(area, areaSize - 1);
    std::size_t wanted = BoundedLength(text, length);
    std::size_t room = areaSize - 1 - used;
    std::size_t taken = wanted < room ? wanted : room;

    std::memcpy(area + used, text, taken * sizeof(Char));
    area[used + taken] = 0;
    return taken == wanted;
}

}  // namespace

bool AppendText(char* area, std::size_t areaSize, const char* text, std::size_t length)
{
    return Append(area, areaSize, text, length);
}

bool AppendText(char* area, std::size_t areaSize, const char* text)
{
    return AppendText(area, areaSize, text, static_cast<std::size_t>(-1));
}

bool AppendText(wchar_t* area, std::size_t areaSize, const wchar_t* text, std::size_t length)
{
    return Append(area, areaSize, text, length);
}

bool AppendText(wchar_t* area, std::size_t areaSize, const wchar_t* text)
{
    return AppendText(area, areaSize, text, static_cast<std::size_t>(-1));
}
