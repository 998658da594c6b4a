#include "conversion/recording_queue.h"

namespace {

bool IsSeparator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

// Where the file's own name starts: behind the last separator or drive colon.
std::size_t NameStart(const std::wstring& path)
{
    std::size_t last = path.find_last_of(L"\\/:");
    return last == std::wstring::npos ? 0 : last + 1;
}

}  // namespace

std::wstring TapeImageFor(const std::wstring& recording, const std::wstring& imageFolder)
{
    std::size_t nameStart = NameStart(recording);
    std::size_t dot = recording.rfind(L'.');
    // A dot in a folder's name is no extension; a name ending in a dot
    // lends that dot to ".cdt", as a picked source's does.
    std::size_t stemEnd = dot != std::wstring::npos && dot >= nameStart ? dot : recording.size();
    std::wstring stem = recording.substr(nameStart, stemEnd - nameStart);

    std::wstring image = imageFolder.empty() ? recording.substr(0, nameStart) : imageFolder;
    if (!imageFolder.empty() && !IsSeparator(image.back()))
        image += L'\\';
    return image + stem + L".cdt";
}
