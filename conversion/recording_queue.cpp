#include "conversion/recording_queue.h"

#include "conversion/derive_names.h"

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

// A dot in a folder's name is no extension.
std::wstring TapeImageFor(const std::wstring& recording, const std::wstring& imageFolder)
{
    std::size_t nameStart = NameStart(recording);
    std::size_t dot = recording.rfind(L'.');
    std::size_t extension = dot != std::wstring::npos && dot >= nameStart ? dot + 1 - nameStart : 0;
    std::wstring image = imageFolder.empty() ? recording.substr(0, nameStart) : imageFolder;
    if (!imageFolder.empty() && !IsSeparator(image.back()))
        image += L'\\';
    return image + DerivedName(recording.substr(nameStart), extension, L"cdt");
}
