#include "app/window/control_layout.h"

#include <cstdint>

ControlBox FitControl(ControlBox designed, Anchor anchor, ClientSize designedSize, ClientSize size)
{
    int wider = size.width > designedSize.width ? size.width - designedSize.width : 0;
    int taller = size.height > designedSize.height ? size.height - designedSize.height : 0;

    ControlBox box = designed;
    switch (anchor) {
    case Anchor::Widens:
        box.right += wider;
        break;
    case Anchor::FollowsRight:
        box.left += wider;
        box.right += wider;
        break;
    case Anchor::Fills:
        box.right += wider;
        box.bottom += taller;
        break;
    }
    return box;
}

namespace {

// value * numerator / denominator, rounded to the nearest whole number and
// halves away from zero, as MulDiv does.
int ScaledRounded(int value, int numerator, int denominator)
{
    long long product = static_cast<long long>(value) * numerator;
    long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator
                                         : (product - half) / denominator);
}

}  // namespace

ControlBox FromDialogUnits(ControlBox units, DialogBaseUnits base)
{
    int left = ScaledRounded(units.left, base.width, 4);
    int top = ScaledRounded(units.top, base.height, 8);
    return {left, top, left + ScaledRounded(units.right - units.left, base.width, 4),
            top + ScaledRounded(units.bottom - units.top, base.height, 8)};
}

namespace {

constexpr std::uint32_t kSetFont = 0x40;  // DS_SETFONT, also in DS_SHELLFONT

// Reads a template's fields in order, little-endian as the resource compiler
// writes them. Once a read would pass the end it fails, and so does every
// read after it.
struct TemplateReader {
    const unsigned char* bytes;
    std::size_t size;
    std::size_t at = 0;
    bool ok = true;

    bool Has(std::size_t count)
    {
        ok = ok && size - at >= count;
        return ok;
    }

    unsigned Byte()
    {
        return Has(1) ? bytes[at++] : 0;
    }

    unsigned Word()
    {
        if (!Has(2))
            return 0;
        unsigned value = bytes[at] | (bytes[at + 1] << 8);
        at += 2;
        return value;
    }

    std::uint32_t Dword()
    {
        std::uint32_t low = Word();
        return low | (static_cast<std::uint32_t>(Word()) << 16);
    }

    int Short()
    {
        return static_cast<short>(Word());
    }

    void Skip(std::size_t count)
    {
        if (Has(count))
            at += count;
    }

    // A zero-terminated UTF-16 text.
    void SkipText()
    {
        while (ok && Word() != 0) {
        }
    }

    // A class, menu or title: none (0), an ordinal (0xFFFF and a number) or
    // a text.
    void SkipNameOrOrdinal()
    {
        std::size_t start = at;
        unsigned first = Word();
        if (first == 0xFFFF)
            Word();
        else if (first != 0) {
            at = start;
            SkipText();
        }
    }

    // Each control starts on a four-byte boundary.
    void AlignToDword()
    {
        Skip((4 - at % 4) % 4);
    }

    // The rectangle as x, y, width, height in dialog units.
    ControlBox Box()
    {
        int x = Short();
        int y = Short();
        int width = Short();
        int height = Short();
        return {x, y, x + width, y + height};
    }
};

// Reads the dialog's own part, up to its first control; the number of
// controls.
unsigned ReadHeader(TemplateReader& reader, ClientSize& units, TemplateFont& font)
{
    unsigned version = reader.Word();
    unsigned signature = reader.Word();
    reader.ok = reader.ok && version == 1 && signature == 0xFFFF;
    reader.Dword();  // help id
    reader.Dword();  // extended styles
    std::uint32_t style = reader.Dword();
    unsigned controls = reader.Word();
    ControlBox box = reader.Box();
    units = {box.right - box.left, box.bottom - box.top};
    reader.SkipNameOrOrdinal();  // menu
    reader.SkipNameOrOrdinal();  // window class
    reader.SkipText();           // caption
    font = {0, 0, false, 0, 0};
    if (style & kSetFont) {
        font.pointSize = static_cast<int>(reader.Word());
        font.weight = static_cast<int>(reader.Word());
        font.italic = reader.Byte() != 0;
        font.charset = static_cast<int>(reader.Byte());
        font.faceAt = reader.at;
        reader.SkipText();
    }
    return controls;
}

}  // namespace

bool ReadTemplateDialog(const unsigned char* bytes, std::size_t size, ClientSize& units,
                        TemplateFont& font)
{
    TemplateReader reader = {bytes, size};
    ReadHeader(reader, units, font);
    return reader.ok;
}

bool ReadTemplateControl(const unsigned char* bytes, std::size_t size, int id, ControlBox& units)
{
    TemplateReader reader = {bytes, size};
    ClientSize dialogUnits;
    TemplateFont font;
    unsigned controls = ReadHeader(reader, dialogUnits, font);
    for (unsigned i = 0; i < controls && reader.ok; ++i) {
        reader.AlignToDword();
        reader.Dword();  // help id
        reader.Dword();  // extended styles
        reader.Dword();  // styles
        ControlBox box = reader.Box();
        std::uint32_t controlId = reader.Dword();
        reader.SkipNameOrOrdinal();  // class
        reader.SkipNameOrOrdinal();  // text
        reader.Skip(reader.Word());  // creation data
        if (reader.ok && controlId == static_cast<std::uint32_t>(id)) {
            units = box;
            return true;
        }
    }
    return false;
}
