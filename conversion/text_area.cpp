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

std::size_t ReplaceText(char* area, std::size_t areaSize, std::size_t used, std::size_t at,
                        std::size_t replaced, const char* text, std::size_t length)
{
    if (areaSize == 0)
        return 0;
    std::size_t last = areaSize - 1;
    used = used < last ? used : last;
    at = at < used ? at : used;
    replaced = replaced < used - at ? replaced : used - at;
    std::size_t room = last - at;
    std::size_t taken = length < room ? length : room;
    std::size_t following = used - at - replaced;
    std::size_t kept = following < room - taken ? following : room - taken;

    std::memmove(area + at + taken, area + at + replaced, kept);
    std::memcpy(area + at, text, taken);
    area[at + taken + kept] = '\0';
    return at + taken + kept;
}

bool AppendText(wchar_t* area, std::size_t areaSize, const wchar_t* text, std::size_t length)
{
    return Append(area, areaSize, text, length);
}

bool AppendText(wchar_t* area, std::size_t areaSize, const wchar_t* text)
{
    return AppendText(area, areaSize, text, static_cast<std::size_t>(-1));
}
