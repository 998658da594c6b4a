// The program where the ANSI code page is UTF-8, as Windows' system-wide
// UTF-8 option makes it for every program: a character whose bytes reach
// the pane in separate pieces shows whole, never as broken halves.
//
// The program's own copy is given the manifest setting that asks for that
// code page, which Wine 8 honours (GetACP() gives 65001); the rest of its
// manifest, and every other byte of it, is the program's.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "converter_signal.h"
#include "window/long_run_fixture.h"

namespace {

BOOL CALLBACK KeepLanguage(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR kept)
{
    *reinterpret_cast<WORD*>(kept) = language;
    return FALSE;
}

// The manifest of the exe at `path`, and the language it is stored under.
bool ReadManifest(const std::string& path, std::string& manifest, WORD& language)
{
    HMODULE image = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!image)
        return false;
    EnumResourceLanguagesA(image, RT_MANIFEST, CREATEPROCESS_MANIFEST_RESOURCE_ID, KeepLanguage,
                           reinterpret_cast<LONG_PTR>(&language));
    HRSRC found = FindResourceExA(image, RT_MANIFEST, CREATEPROCESS_MANIFEST_RESOURCE_ID, language);
    if (found) {
        auto* bytes = static_cast<const char*>(LockResource(LoadResource(image, found)));
        manifest.assign(bytes, SizeofResource(image, found));
    }
    FreeLibrary(image);
    return found != nullptr;
}

// Puts the UTF-8 code page into the manifest of the exe at `path`, in place.
bool AskForUtf8CodePage(const std::string& path)
{
    std::string manifest;
    WORD language = 0;
    if (!ReadManifest(path, manifest, language))
        return false;
    const std::string settingsEnd = "</windowsSettings>";
    std::size_t at = manifest.find(settingsEnd);
    if (at == std::string::npos)
        return false;
    manifest.insert(at, "<activeCodePage xmlns=\"http://schemas.microsoft.com/SMI/2019/"
                        "WindowsSettings\">UTF-8</activeCodePage>");

    HANDLE update = BeginUpdateResourceA(path.c_str(), FALSE);
    if (!update)
        return false;
    bool updated = UpdateResourceA(update, RT_MANIFEST, CREATEPROCESS_MANIFEST_RESOURCE_ID,
                                   language, &manifest[0], static_cast<DWORD>(manifest.size()));
    return EndUpdateResourceA(update, !updated) && updated;
}

std::wstring FromUtf8(const std::string& text)
{
    std::wstring wide(text.size(), L'\0');
    int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                     &wide[0], static_cast<int>(wide.size()));
    wide.resize(length > 0 ? length : 0);
    return wide;
}

class Utf8CodePage : public LongRun {
protected:
    void SetUp() override
    {
        folder = MakeProgramFolder(true);
        ASSERT_FALSE(folder.empty()) << "no folder for the program";
        ASSERT_TRUE(AskForUtf8CodePage(folder + "\\varkeltogui.exe")) << "the manifest stayed";
        ASSERT_TRUE(StartProgram(folder + "\\varkeltogui.exe", folder, program));
        dialog = WaitForDialog(program, PROGRAM_TITLE);
        ASSERT_NE(dialog, nullptr) << "the main dialog did not show";
    }
};

}  // namespace

// U+1F3B5 comes in three pieces with a pause after each of the first two:
// its lead byte, two continuation bytes, the last byte. Whatever the pane
// shows meanwhile is the start of the final report, and it showed the text
// before the character while the character waited.
TEST_F(Utf8CodePage, CharacterSplitAcrossWritesShowsWhole)
{
    ConverterSignal leadWritten("utf8-lead");
    ConverterSignal middleWritten("utf8-middle");
    std::string actions = "--text=price --hex=F0 " + leadWritten.Action() +
                          " --sleep=1500 --hex=9F8E " + middleWritten.Action() +
                          " --sleep=1500 --hex=B5 --text=end";
    std::wstring waiting = FromUtf8(Report("", actions, "out.cdt", "", "price"));
    std::wstring whole = FromUtf8(DoneReport("", actions, "out.cdt", "", "price\xF0\x9F\x8E\xB5" "end"));
    StartRun(actions);
    ASSERT_TRUE(leadWritten.WaitSet(kWaitMs)) << "the converter did not start";

    HWND pane = Item(IDC_LOG);
    bool waitedWithTheMiddle = false;
    DWORD start = GetTickCount();
    while (!NoticeShowing(program) && GetTickCount() - start < kRunWaitMs) {
        std::wstring shown = UnicodeText(pane);
        bool startOfWhole = whole.compare(0, shown.size(), shown) == 0;
        std::wstring around = shown.substr(std::min(shown.size(), waiting.size() - 8), 12);
        ASSERT_TRUE(startOfWhole) << "the pane showed a part of the character: ..."
                                  << testing::PrintToString(around);
        if (shown == waiting && middleWritten.WaitSet(0))
            waitedWithTheMiddle = true;
        Sleep(kPollMs);
    }
    EXPECT_TRUE(waitedWithTheMiddle) << "the text before the character did not show during the run";
    Done();
    EXPECT_EQ(UnicodeText(pane), whole);
}
