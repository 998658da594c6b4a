// The kinds of file the pickers offer, and the extension the save dialog
// gives a name typed without one.

#include <windows.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "window/main_window_fixture.h"

namespace {

struct FileTypesCase {
    const char* name;
    int button;
    const char* title;
    std::vector<std::string> labels;  // the design's, in its language
};

void PrintTo(const FileTypesCase& row, std::ostream* out)
{
    *out << row.name;
}

class FileTypes : public MainWindow, public testing::WithParamInterface<FileTypesCase> {};

}  // namespace

TEST_P(FileTypes, AreOfferedInTheDesignsLanguageTheFirstChosen)
{
    const FileTypesCase& c = GetParam();
    Click(Item(c.button));
    HWND picker = WaitForFileDialog(program, c.title);
    ASSERT_NE(picker, nullptr) << "no \"" << c.title << "\" dialog";

    EXPECT_EQ(ComboLabels(FileTypeList(picker)), c.labels);
    EXPECT_EQ(ComboSelection(FileTypeList(picker)), 0);

    PressCancel(picker);
    EXPECT_TRUE(WaitUntilGone(picker));
}

INSTANTIATE_TEST_SUITE_P(
    Pickers, FileTypes,
    testing::Values(FileTypesCase{"Source", IDC_BROWSE_SOURCE, "Open",
                                  {"Fichiers audio", "Fichier wave", "Tous les fichiers"}},
                    FileTypesCase{"Destination", IDC_BROWSE_DEST, "Save As",
                                  {"Fichier CDT", "Fichier TZX"}}),
    RowName());

TEST_F(MainWindow, SourcePickerShowsEveryKindOfRecordingAtFirst)
{
    std::string recordings = folder + "\\recordings";
    ASSERT_TRUE(CreateDirectoryA(recordings.c_str(), nullptr));
    for (const char* name : {"a.voc", "b.csw", "c.wav", "d.iff", "e.aif", "f.aiff", "g.txt",
                             "h.cdt"})
        ASSERT_TRUE(CreateSmallFile(recordings + "\\" + name)) << name;

    Click(Item(IDC_BROWSE_SOURCE));
    HWND picker = WaitForFileDialog(program, "Open");
    ASSERT_NE(picker, nullptr) << "no \"Open\" dialog";
    ASSERT_TRUE(OpenFolder(picker, recordings));

    struct Shown {
        int fileType;
        int files;
    };
    // The recordings, the wave file alone, everything.
    for (Shown shown : {Shown{0, 6}, Shown{1, 1}, Shown{2, 8}}) {
        SCOPED_TRACE("file type " + std::to_string(shown.fileType));
        if (ComboSelection(FileTypeList(picker)) != shown.fileType) {
            ASSERT_TRUE(SelectComboRow(FileTypeList(picker), shown.fileType));
        }
        EXPECT_TRUE(WaitUntil(kWaitMs, [&] { return ShownFileCount(picker) == shown.files; }))
            << ShownFileCount(picker) << " shown";
    }

    PressCancel(picker);
    EXPECT_TRUE(WaitUntilGone(picker));
}

namespace {

struct SavedCase {
    const char* name;
    int fileType;  // the save dialog's row
    const char* typed;
    const char* saved;
};

void PrintTo(const SavedCase& row, std::ostream* out)
{
    *out << row.name;
}

class SavedName : public MainWindow, public testing::WithParamInterface<SavedCase> {};

}  // namespace

TEST_P(SavedName, GetsTheChosenTypesExtensionWhenTypedWithoutOne)
{
    const SavedCase& c = GetParam();
    Click(Item(IDC_BROWSE_DEST));
    HWND picker = WaitForFileDialog(program, "Save As");
    ASSERT_NE(picker, nullptr) << "no \"Save As\" dialog";
    if (c.fileType != 0) {
        ASSERT_TRUE(SelectComboRow(FileTypeList(picker), c.fileType));
    }
    ASSERT_TRUE(SetFileName(picker, folder + "\\" + c.typed));
    PressOk(picker);
    EXPECT_TRUE(WaitUntilGone(picker));

    ExpectFields("", folder + "\\" + c.saved);
}

INSTANTIATE_TEST_SUITE_P(
    Pickers, SavedName,
    testing::Values(SavedCase{"Cdt", 0, "mygame", "mygame.cdt"},
                    SavedCase{"Tzx", 1, "mygame", "mygame.tzx"},
                    SavedCase{"OwnExtensionKept", 0, "mygame.bin", "mygame.bin"}),
    RowName());
