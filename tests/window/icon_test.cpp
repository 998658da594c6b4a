// The program's icon: what Explorer takes from the exe, and what the dialog
// hands the title bar and the taskbar. Wine passes no WM_GETICON between
// processes, so the dialog is built here, from the exe's own template, with
// the program's own dialog procedure linked into this test.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "app/dialog/main_dialog.h"
#include "app/window/resource.h"
#include "exe_folder.h"

namespace {

// The icon group's layout in a resource (the .ico directory with resource
// ids in place of file offsets).
#pragma pack(push, 2)
struct GroupIconEntry {
    BYTE width;  // 0 for 256
    BYTE height;
    BYTE colourCount;
    BYTE reserved;
    WORD planes;
    WORD bitCount;
    DWORD bytes;
    WORD id;
};
struct GroupIconHeader {
    WORD reserved;
    WORD type;
    WORD count;
};
#pragma pack(pop)

// The program's exe as a data file: its resources, nothing run.
class ProgramResources : public testing::Test {
protected:
    void SetUp() override
    {
        program = LoadLibraryExA((ExeFolder() + "varkeltogui.exe").c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(program, nullptr);
    }
    void TearDown() override
    {
        if (program)
            FreeLibrary(program);
    }

    std::vector<BYTE> Resource(LPCSTR type, LPCSTR name) const
    {
        HRSRC found = FindResourceA(program, name, type);
        if (!found)
            return {};
        auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(program, found)));
        return std::vector<BYTE>(bytes, bytes + SizeofResource(program, found));
    }

    HMODULE program = nullptr;
};

BOOL CALLBACK CollectName(HMODULE, LPCSTR, LPSTR name, LONG_PTR names)
{
    reinterpret_cast<std::vector<std::string>*>(names)->push_back(
        IS_INTRESOURCE(name) ? std::to_string(reinterpret_cast<ULONG_PTR>(name)) : name);
    return TRUE;
}

// Pixels that are see-through and pixels that are solid: the alpha is used.
struct AlphaSeen {
    bool clear = false;
    bool solid = false;
};

// The icon as the system decodes it for showing: its colour bitmap's
// pixels with their alpha, top row first.
AlphaSeen AlphaOf(HICON icon, int side)
{
    AlphaSeen seen;
    ICONINFO info = {};
    if (!GetIconInfo(icon, &info))
        return seen;
    BITMAPINFO format = {};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = side;
    format.bmiHeader.biHeight = -side;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    std::vector<DWORD> pixels(side * side);
    HDC screen = GetDC(nullptr);
    int rows = GetDIBits(screen, info.hbmColor, 0, side, pixels.data(), &format, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    if (rows != side)
        return seen;
    for (DWORD pixel : pixels) {
        seen.clear |= (pixel >> 24) == 0;
        seen.solid |= (pixel >> 24) == 255;
    }
    return seen;
}

SIZE IconSize(HICON icon)
{
    ICONINFO info = {};
    if (!GetIconInfo(icon, &info))
        return {0, 0};
    BITMAP colour = {};
    GetObjectA(info.hbmColor, sizeof colour, &colour);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return {colour.bmWidth, colour.bmHeight};
}

}  // namespace

TEST_F(ProgramResources, TheOneIconGroupIsTheFirstAndHoldsFiveSizesWithAlpha)
{
    std::vector<std::string> groups;
    EnumResourceNamesA(program, RT_GROUP_ICON, CollectName, reinterpret_cast<LONG_PTR>(&groups));
    ASSERT_EQ(groups, std::vector<std::string>{std::to_string(IDI_PROGRAM)});

    std::vector<BYTE> group = Resource(RT_GROUP_ICON, MAKEINTRESOURCEA(IDI_PROGRAM));
    ASSERT_GE(group.size(), sizeof(GroupIconHeader));
    GroupIconHeader header;
    std::memcpy(&header, group.data(), sizeof header);
    ASSERT_EQ(group.size(), sizeof header + header.count * sizeof(GroupIconEntry));

    std::set<int> sides;
    for (WORD i = 0; i < header.count; ++i) {
        GroupIconEntry entry;
        std::memcpy(&entry, group.data() + sizeof header + i * sizeof entry, sizeof entry);
        int side = entry.width == 0 ? 256 : entry.width;
        SCOPED_TRACE(std::to_string(side) + " pixels");
        sides.insert(side);
        EXPECT_EQ(entry.height, entry.width);
        EXPECT_EQ(entry.bitCount, 32);

        std::vector<BYTE> image = Resource(RT_ICON, MAKEINTRESOURCEA(entry.id));
        ASSERT_EQ(image.size(), entry.bytes);
        // Every size a PNG of 8-bit RGBA (a quarter of the bytes of a
        // bitmap), which Windows reads at any size since Vista.
        ASSERT_GE(image.size(), 26u);
        EXPECT_EQ(std::memcmp(image.data(), "\x89PNG\r\n\x1a\n", 8), 0);
        EXPECT_EQ(image[24], 8) << "bit depth";
        EXPECT_EQ(image[25], 6) << "colour type, 6 is RGBA";

        // And the system makes of it that size's own picture, alpha and all.
        auto icon = static_cast<HICON>(LoadImageA(program, MAKEINTRESOURCEA(IDI_PROGRAM),
                                                  IMAGE_ICON, side, side, 0));
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(IconSize(icon).cx, side);
        AlphaSeen alpha = AlphaOf(icon, side);
        DestroyIcon(icon);
        EXPECT_TRUE(alpha.clear) << "no see-through pixel";
        EXPECT_TRUE(alpha.solid) << "no solid pixel";
    }
    EXPECT_EQ(sides, (std::set<int>{16, 24, 32, 48, 256}));
}

TEST_F(ProgramResources, TheDialogGivesItsIconsForTheTitleBarAndTheTaskbar)
{
    HWND dialog = CreateDialogParamW(program, MAKEINTRESOURCEW(IDD_MAIN), nullptr,
                                     MainDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    auto small = reinterpret_cast<HICON>(SendMessageW(dialog, WM_GETICON, ICON_SMALL, 0));
    auto big = reinterpret_cast<HICON>(SendMessageW(dialog, WM_GETICON, ICON_BIG, 0));
    ASSERT_NE(small, nullptr);
    ASSERT_NE(big, nullptr);
    SIZE smallSize = IconSize(small);
    SIZE bigSize = IconSize(big);
    DestroyWindow(dialog);

    EXPECT_EQ(smallSize.cx, GetSystemMetrics(SM_CXSMICON));
    EXPECT_EQ(smallSize.cy, GetSystemMetrics(SM_CYSMICON));
    EXPECT_EQ(bigSize.cx, GetSystemMetrics(SM_CXICON));
    EXPECT_EQ(bigSize.cy, GetSystemMetrics(SM_CYICON));
}
