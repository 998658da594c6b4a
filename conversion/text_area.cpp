#include "conversion/text_area.h"

#include <cstring>

bool AppendText(char* area, std::size_t areaSize, const char* text, std::size_t length)
{
    if (areaSize == 0)
        return length == 0 || text[0] == '\0';

    std::size_t used = strnlen(area, areaSize - 1);
    std::size_t wanted = strnlen(text, length);
    std::size_t room = areaSize - 1 - used;
    std::size_t taken = wanted < room ? wanted : room;

    std::memcpy(area + used, text, taken);
    area[used + taken] = '\0';
    return taken == wanted;
}

bool AppendText(char* area, std::size_t areaSize, const char* text)
{
    return AppendText(area, areaSize, text, static_cast<std::size_t>(-1));
}
