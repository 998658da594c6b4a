#include "app/window/control_layout.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "row_name.h"

// Beside ControlBox, where the test's comparisons look for them.
bool operator==(const ControlBox& a, const ControlBox& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::ostream& operator<<(std::ostream& out, const ControlBox& box)
{
    return out << "(" << box.left << "," << box.top << ")-(" << box.right << "," << box.bottom
               << ")";
}

namespace {

constexpr ClientSize kDesigned = {690, 488};
constexpr ControlBox kButton = {615, 8, 684, 32};

struct FitCase {
    const char* name;
    Anchor anchor;
    ClientSize size;
    ControlBox expected;
};

class FitControlTest : public testing::TestWithParam<FitCase> {};

}  // namespace

TEST_P(FitControlTest, GivesTheExtraRoomToTheRightControls)
{
    const FitCase& c = GetParam();
    EXPECT_EQ(FitControl(kButton, c.anchor, kDesigned, c.size), c.expected);
}

// One control of each kind in a client area 100 wider and 50 taller, and at
// sizes that must give the designed place.
INSTANTIATE_TEST_SUITE_P(
    Anchors, FitControlTest,
    testing::Values(FitCase{"Widens", Anchor::Widens, {790, 538}, {615, 8, 784, 32}},
                    FitCase{"FollowsRight", Anchor::FollowsRight, {790, 538}, {715, 8, 784, 32}},
                    FitCase{"Fills", Anchor::Fills, {790, 538}, {615, 8, 784, 82}},
                    FitCase{"FillsOnlyTaller", Anchor::Fills, {690, 538}, {615, 8, 684, 82}},
                    FitCase{"DesignedSize", Anchor::Fills, kDesigned, kButton},
                    FitCase{"Minimised", Anchor::FollowsRight, {0, 0}, kButton},
                    FitCase{"NarrowerButTaller", Anchor::Fills, {600, 538}, {615, 8, 684, 82}}),
    RowName());

namespace {

struct UnitsCase {
    const char* name;
    ControlBox units;
    DialogBaseUnits base;
    ControlBox expected;
};

class FromDialogUnitsTest : public testing::TestWithParam<UnitsCase> {};

}  // namespace

TEST_P(FromDialogUnitsTest, PlacesAsTheDialogManagerDoes)
{
    const UnitsCase& c = GetParam();
    EXPECT_EQ(FromDialogUnits(c.units, c.base), c.expected);
}

// The expected places are those the dialog manager gave the template's
// controls under Wine at 96 and 144 DPI.
INSTANTIATE_TEST_SUITE_P(
    Units, FromDialogUnitsTest,
    testing::Values(
        UnitsCase{"GoAt96Dpi", {410, 5, 456, 20}, {6, 13}, {615, 8, 684, 32}},
        UnitsCase{"GoAt144Dpi", {410, 5, 456, 20}, {10, 19}, {1025, 12, 1140, 48}},
        // 26 * 19 / 8 = 61.75 and 12 * 19 / 8 = 28.5: the bottom edge comes
        // from the rounded size, 62 + 29, not from 38 * 19 / 8 = 90.25.
        UnitsCase{"FarEdgeFromTheRoundedSize", {50, 26, 350, 38}, {10, 19}, {125, 62, 875, 91}},
        UnitsCase{"HalvesRoundUp", {2, 4, 4, 8}, {3, 3}, {2, 2, 4, 4}},
        UnitsCase{"DialogsClientArea", {0, 0, 460, 300}, {10, 19}, {0, 0, 1150, 713}}),
    RowName());

namespace {

// An extended dialog template as the resource compiler writes DIALOGEX,
// little-endian, built up field by field.
struct TemplateBytes {
    std::vector<unsigned char> bytes;

    void Byte(unsigned value) { bytes.push_back(static_cast<unsigned char>(value)); }
    void Word(unsigned value)
    {
        Byte(value & 0xFF);
        Byte((value >> 8) & 0xFF);
    }
    void Dword(unsigned long value)
    {
        Word(value & 0xFFFF);
        Word((value >> 16) & 0xFFFF);
    }
    void Text(const char* ascii)
    {
        for (; *ascii; ++ascii)
            Word(static_cast<unsigned char>(*ascii));
        Word(0);
    }
    void Box(int x, int y, int width, int height)
    {
        for (int value : {x, y, width, height})
            Word(static_cast<unsigned>(value) & 0xFFFF);
    }
    void Control(unsigned long id, ControlBox units)
    {
        while (bytes.size() % 4 != 0)
            Byte(0);
        Dword(0);           // help id
        Dword(0);           // extended styles
        Dword(0x50010000);  // WS_CHILD | WS_VISIBLE | WS_TABSTOP
        Box(units.left, units.top, units.right - units.left, units.bottom - units.top);
        Dword(id);
    }
};

constexpr unsigned long kDialogStyle = 0x10CE0844;  // with DS_SETFONT
constexpr unsigned long kNoFont = kDialogStyle & ~0x40ul;

// A dialog of 200 by 100 units in 9-point italic "Lucida Console", with a
// button (its class an ordinal), an edit (its class a name, its text an
// ordinal, two bytes of creation data) and a label at negative units with
// the id -1.
std::vector<unsigned char> SmallTemplate(unsigned long style = kDialogStyle)
{
    TemplateBytes t;
    t.Word(1);
    t.Word(0xFFFF);
    t.Dword(0);
    t.Dword(0);
    t.Dword(style);
    t.Word(3);
    t.Box(6, 5, 200, 100);
    t.Word(0);  // no menu
    t.Word(0);  // the dialog class
    t.Text("Caption");
    if (style & 0x40) {
        t.Word(9);
        t.Word(700);
        t.Byte(1);
        t.Byte(1);
        t.Text("Lucida Console");
    }
    t.Control(1001, {150, 5, 196, 20});
    t.Word(0xFFFF);
    t.Word(0x0080);
    t.Text("&Go");
    t.Word(0);
    t.Control(1011, {5, 30, 145, 42});
    t.Text("Edit");
    t.Word(0xFFFF);
    t.Word(7);
    t.Word(2);
    t.Byte(0xAB);
    t.Byte(0xCD);
    t.Control(0xFFFFFFFF, {-2, -3, 40, 7});
    t.Word(0xFFFF);
    t.Word(0x0082);
    t.Text("Label :");
    t.Word(0);
    return t.bytes;
}

std::string FaceAt(const std::vector<unsigned char>& bytes, std::size_t at)
{
    std::string face;
    for (; at + 1 < bytes.size() && (bytes[at] || bytes[at + 1]); at += 2)
        face += static_cast<char>(bytes[at]);
    return face;
}

struct ControlCase {
    const char* name;
    int id;
    ControlBox units;
};

class ReadTemplateControlTest : public testing::TestWithParam<ControlCase> {};

}  // namespace

TEST(ReadTemplateDialogTest, GivesTheClientAreaAndTheFont)
{
    std::vector<unsigned char> bytes = SmallTemplate();
    ClientSize units = {};
    TemplateFont font = {};
    ASSERT_TRUE(ReadTemplateDialog(bytes.data(), bytes.size(), units, font));
    EXPECT_EQ(units.width, 200);
    EXPECT_EQ(units.height, 100);
    EXPECT_EQ(font.pointSize, 9);
    EXPECT_EQ(font.weight, 700);
    EXPECT_TRUE(font.italic);
    EXPECT_EQ(font.charset, 1);
    EXPECT_EQ(FaceAt(bytes, font.faceAt), "Lucida Console");
}

TEST(ReadTemplateDialogTest, WithoutDsSetFontHasNoFontAndItsControlsStillFollow)
{
    std::vector<unsigned char> bytes = SmallTemplate(kNoFont);
    ClientSize units = {};
    TemplateFont font = {};
    ASSERT_TRUE(ReadTemplateDialog(bytes.data(), bytes.size(), units, font));
    EXPECT_EQ(font.pointSize, 0);
    ControlBox label = {};
    ASSERT_TRUE(ReadTemplateControl(bytes.data(), bytes.size(), -1, label));
    EXPECT_EQ(label, (ControlBox{-2, -3, 40, 7}));
}

TEST_P(ReadTemplateControlTest, FindsTheControlPastTheOnesBefore)
{
    const ControlCase& c = GetParam();
    std::vector<unsigned char> bytes = SmallTemplate();
    ControlBox units = {};
    ASSERT_TRUE(ReadTemplateControl(bytes.data(), bytes.size(), c.id, units));
    EXPECT_EQ(units, c.units);
}

INSTANTIATE_TEST_SUITE_P(
    Controls, ReadTemplateControlTest,
    testing::Values(ControlCase{"First", 1001, {150, 5, 196, 20}},
                    ControlCase{"AfterAClassByOrdinal", 1011, {5, 30, 145, 42}},
                    ControlCase{"AfterCreationData", -1, {-2, -3, 40, 7}}),
    RowName());

TEST(ReadTemplateControlTest, AnIdTheTemplateLacksIsNotFound)
{
    std::vector<unsigned char> bytes = SmallTemplate();
    ControlBox units = {};
    EXPECT_FALSE(ReadTemplateControl(bytes.data(), bytes.size(), 1002, units));
}

// Cut anywhere before its end, the template is refused and never read past
// the cut.
TEST(ReadTemplateControlTest, ATemplateCutShortIsRefusedWherever)
{
    std::vector<unsigned char> bytes = SmallTemplate();
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        std::vector<unsigned char> cut(bytes.begin(), bytes.begin() + static_cast<long>(size));
        ControlBox units = {};
        EXPECT_FALSE(ReadTemplateControl(cut.data(), cut.size(), -1, units)) << size << " bytes";
    }
}

TEST(ReadTemplateDialogTest, APlainDialogTemplateIsRefused)
{
    std::vector<unsigned char> bytes = SmallTemplate();
    bytes[2] = 0;  // the signature of DLGTEMPLATEEX gone
    bytes[3] = 0;
    ClientSize units = {};
    TemplateFont font = {};
    EXPECT_FALSE(ReadTemplateDialog(bytes.data(), bytes.size(), units, font));
    ControlBox control = {};
    EXPECT_FALSE(ReadTemplateControl(bytes.data(), bytes.size(), 1001, control));
}
