// Only what the user chose: a file dialog never changes which converter
// runs or what a typed relative path means, and a name that the ANSI code
// page cannot hold never reaches the converter as another name.

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <tuple>

#include "conversion/report.h"
#include "window/main_window_fixture.h"

namespace {

// What the fixture converter says of itself when FIXTURE_SAY_WHERE is set.
std::string Where(const std::string& converterFolder, const std::string& currentFolder)
{
    return "converter=[" + converterFolder + "\\varkelto.exe]\r\ncurrent folder=[" + currentFolder +
           "]\r\n";
}

enum class ConverterIn { StartUpFolder, Path };

struct BrowseCase {
    const char* name;
    ConverterIn converterIn;
    int button;
    const char* picked;  // the name picked in the samples' folder, or nullptr: Cancel there
};

void PrintTo(const BrowseCase& row, std::ostream* out)
{
    *out << row.name;
}

// The program alone in its folder, started in another folder (a shortcut's
// "Start in"), with the converter there or on PATH, and a folder of samples
// with a planted varkelto.exe beside them.
class BrowsingElsewhere : public MainWindow, public testing::WithParamInterface<BrowseCase> {
protected:
    void SetUp() override
    {
        // First, so that TearDown always puts back what was there.
        char path[32767];
        DWORD length = GetEnvironmentVariableA("PATH", path, sizeof path);
        savedPath = std::string(path, length < sizeof path ? length : 0);

        startFolder = MakeFreshFolder("start");
        pathFolder = MakeFreshFolder("path");
        samples = MakeFreshFolder("samples");
        ASSERT_FALSE(startFolder.empty() || pathFolder.empty() || samples.empty());
        ASSERT_TRUE(PlaceConverter(samples)) << "no planted converter";
        ASSERT_TRUE(CreateSmallFile(samples + "\\sample.wav"));

        converterFolder = GetParam().converterIn == ConverterIn::Path ? pathFolder : startFolder;
        ASSERT_TRUE(PlaceConverter(converterFolder));
        SetEnvironmentVariableA("PATH", (pathFolder + ";" + savedPath).c_str());
        SetEnvironmentVariableA("FIXTURE_SAY_WHERE", "1");

        Start(false, startFolder);
    }

    void TearDown() override
    {
        MainWindow::TearDown();
        SetEnvironmentVariableA("PATH", savedPath.c_str());
        SetEnvironmentVariableA("FIXTURE_SAY_WHERE", nullptr);
        for (const std::string& made : {startFolder, pathFolder, samples})
            if (!made.empty()) {
                EXPECT_TRUE(RemoveFolder(made)) << made << " left behind";
            }
    }

    // Goes into the samples' folder with one of the pickers, as a user
    // would, and picks `name` there, or cancels.
    void Browse(int button, const char* name)
    {
        Click(Item(button));
        HWND picker = WaitForFileDialog(program, "");
        ASSERT_NE(picker, nullptr) << "no file dialog";
        ASSERT_TRUE(OpenFolder(picker, samples)) << "the dialog did not go into " << samples;
        if (name) {
            ASSERT_TRUE(SetFileName(picker, std::string(name)));
            PressOk(picker);
        } else {
            PressCancel(picker);
        }
        EXPECT_TRUE(WaitUntilGone(picker));
    }

    // Go, and the report of the converter that should have run; into a
    // destination an earlier run wrote, replaced.
    void ExpectConverterRuns(const std::string& source, const std::string& destination,
                             const std::string& tmpFile, bool replacing = false)
    {
        std::string printed = Where(converterFolder, startFolder) + Echo({source, destination});
        std::string log = replacing ? RunToDoneReplacing(destination) : RunToDone();
        EXPECT_TRUE(SameText(log, DoneReport("", source, destination, tmpFile, printed)));
    }

    std::string startFolder;
    std::string pathFolder;
    std::string samples;
    std::string converterFolder;
    std::string savedPath;
};

}  // namespace

TEST_P(BrowsingElsewhere, LeavesTheConverterAndRelativePathsAsTheyWere)
{
    const BrowseCase& c = GetParam();
    // Relative: they name files in the folder the converter runs in.
    Fill("typed.wav", "typed.cdt");
    ExpectConverterRuns("typed.wav", "typed.cdt", "");

    Browse(c.button, c.picked);

    std::string source = "typed.wav";
    std::string destination = "typed.cdt";
    std::string tmpFile;
    if (c.picked && c.button == IDC_BROWSE_SOURCE) {
        source = samples + "\\sample.wav";
        destination = samples + "\\sample.cdt";
        tmpFile = samples + "\\sample.tmp";
    } else if (c.picked) {
        destination = samples + "\\" + c.picked;
    }
    ExpectFields(source, destination);
    // Nothing picked: the first run's tape image is there.
    ExpectConverterRuns(source, destination, tmpFile, !c.picked);
}

INSTANTIATE_TEST_SUITE_P(
    Pickers, BrowsingElsewhere,
    testing::Values(
        BrowseCase{"OpenPickedConverterInStartUpFolder", ConverterIn::StartUpFolder,
                   IDC_BROWSE_SOURCE, "sample.wav"},
        BrowseCase{"OpenCancelledConverterInStartUpFolder", ConverterIn::StartUpFolder,
                   IDC_BROWSE_SOURCE, nullptr},
        BrowseCase{"SaveAsPickedConverterInStartUpFolder", ConverterIn::StartUpFolder,
                   IDC_BROWSE_DEST, "tape.cdt"},
        BrowseCase{"SaveAsCancelledConverterInStartUpFolder", ConverterIn::StartUpFolder,
                   IDC_BROWSE_DEST, nullptr},
        BrowseCase{"OpenPickedConverterOnPath", ConverterIn::Path, IDC_BROWSE_SOURCE, "sample.wav"},
        BrowseCase{"OpenCancelledConverterOnPath", ConverterIn::Path, IDC_BROWSE_SOURCE, nullptr},
        BrowseCase{"SaveAsPickedConverterOnPath", ConverterIn::Path, IDC_BROWSE_DEST, "tape.cdt"},
        BrowseCase{"SaveAsCancelledConverterOnPath", ConverterIn::Path, IDC_BROWSE_DEST, nullptr}),
    RowName());

namespace {

enum class Field { Source, Destination };
enum class Way { Typed, Pasted, Picked };

const char* FieldName(Field field)
{
    return field == Field::Source ? "Source" : "Destination";
}

const char* WayName(Way way)
{
    switch (way) {
    case Way::Typed:
        return "Typed";
    case Way::Pasted:
        return "Pasted";
    case Way::Picked:
        return "Picked";
    }
    return "?";
}

void PrintTo(Field field, std::ostream* out)
{
    *out << FieldName(field);
}

void PrintTo(Way way, std::ostream* out)
{
    *out << WayName(way);
}

// A field and the way a name gets into it, crossed with a table of names.
template <typename Name>
struct NameCaseNamer {
    std::string operator()(const testing::TestParamInfo<std::tuple<Name, Field, Way>>& info) const
    {
        return std::string(std::get<0>(info.param).name) + FieldName(std::get<1>(info.param)) +
               WayName(std::get<2>(info.param));
    }
};

// Puts a name into the main window's fields the way a user would: typed or
// pasted into the field, or picked with its "..." button (a name the file
// dialog takes in the program's folder).
class NameIntoField : public MainWindow {
protected:
    int FieldId(Field field) const { return field == Field::Source ? IDC_SOURCE : IDC_DEST; }

    // A destination picked that exists is agreed to in the picker's prompt.
    void Enter(Field field, Way way, const std::wstring& path, bool pickedExists = true)
    {
        HWND edit = Item(FieldId(field));
        switch (way) {
        case Way::Typed:
            ASSERT_TRUE(SetText(edit, ""));
            ASSERT_TRUE(FocusControl(dialog, edit));
            TypeUnicode(edit, path);
            ASSERT_TRUE(WaitForUnicodeText(edit, path)) << "the typed name did not show whole";
            break;
        case Way::Pasted:
            ASSERT_TRUE(SetText(edit, ""));
            ASSERT_TRUE(Paste(edit, path));
            ASSERT_TRUE(WaitForUnicodeText(edit, path)) << "the pasted name did not show whole";
            break;
        case Way::Picked: {
            Click(Item(field == Field::Source ? IDC_BROWSE_SOURCE : IDC_BROWSE_DEST));
            // Any title: the dialogs' own texts follow the language.
            HWND picker = WaitForFileDialog(program, "");
            ASSERT_NE(picker, nullptr) << "no file dialog";
            ASSERT_TRUE(SetFileName(picker, path));
            PressOk(picker);
            if (field == Field::Destination && pickedExists) {
                ASSERT_TRUE(ConfirmOverwrite(picker)) << "no prompt to replace it";
            }
            ASSERT_TRUE(WaitUntilGone(picker)) << "the file dialog did not take the name";
            break;
        }
        }
    }

    std::wstring InFolder(const std::wstring& name) const { return Widened(folder) + L"\\" + name; }
};

// A name the ANSI code page (1252 in the test prefix) cannot hold exactly.
struct RefusedName {
    const char* name;
    const wchar_t* stem;
    const wchar_t* lookAlike;  // the file the converter would have been given instead, or nullptr
};

void PrintTo(const RefusedName& row, std::ostream* out)
{
    *out << row.name;
}

class UnsupportedName : public NameIntoField,
                        public testing::WithParamInterface<std::tuple<RefusedName, Field, Way>> {};

// The one byte a small file holds, or 0 if it is gone or has changed size.
char FirstByte(const std::wstring& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    char byte = 0;
    DWORD got = 0;
    ReadFile(file, &byte, 1, &got, nullptr);
    DWORD size = GetFileSize(file, nullptr);
    CloseHandle(file);
    return size == 1 ? byte : 0;
}

}  // namespace

TEST_P(UnsupportedName, IsRefusedWithItsNoticeAndNothingRuns)
{
    const RefusedName& refused = std::get<0>(GetParam());
    Field field = std::get<1>(GetParam());
    Way way = std::get<2>(GetParam());
    const wchar_t* extension = field == Field::Source ? L".wav" : L".cdt";
    std::wstring path = InFolder(std::wstring(refused.stem) + extension);
    ASSERT_TRUE(CreateSmallFile(path));
    std::wstring lookAlike;
    if (refused.lookAlike) {
        lookAlike = InFolder(std::wstring(refused.lookAlike) + extension);
        ASSERT_TRUE(CreateSmallFile(lookAlike));
    }
    Fill("plain.wav", "plain.cdt");
    std::wstring source = L"plain.wav";
    std::wstring destination = L"plain.cdt";

    Enter(field, way, path);
    if (HasFatalFailure())
        return;
    // Typed or pasted, the name stays in its field; a refused pick changes none.
    if (way != Way::Picked && field == Field::Source)
        source = path;
    else if (way != Way::Picked)
        destination = path;
    const char* message = field == Field::Source ? "Unsupported character in source path"
                                                 : "Unsupported character in destination path";

    std::optional<Notice> refusal = way == Way::Picked ? WaitForNotice(program) : Go();
    ASSERT_TRUE(refusal) << "no notice";
    EXPECT_EQ(SeenOf(*refusal), (Seen{"Error", message, NoticeIcon::Warning, dialog}));
    EXPECT_TRUE(DismissNotice(*refusal));

    EXPECT_TRUE(SameText(Text(Item(IDC_LOG)), BuildReportHead()));
    EXPECT_EQ(UnicodeText(Item(IDC_SOURCE)), source);
    EXPECT_EQ(UnicodeText(Item(IDC_DEST)), destination);
    EXPECT_FALSE(NoticeShowing(program)) << "something followed the refusal";
    if (refused.lookAlike) {
        EXPECT_EQ(FirstByte(lookAlike), 'x') << "the look-alike file was touched";
    }

    // A refused pick set no temporary-file path either.
    if (way == Way::Picked) {
        Fill("plain.wav", "plain.cdt");
        EXPECT_TRUE(SameText(RunToDone(), DoneReport("", "plain.wav", "plain.cdt", "",
                                                 Echo({"plain.wav", "plain.cdt"}))));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, UnsupportedName,
    testing::Combine(
        testing::Values(
            // "Łódź" would become "Lódz", a file that is there too.
            RefusedName{"BestFitLookAlike", L"\x0141\x00F3\x0064\x017A", L"L\x00F3\x0064z"},
            RefusedName{"Greek", L"\x03C4\x03B1\x03B9\x03BD\x03AF\x03B1", nullptr},
            RefusedName{"Chinese", L"\x78C1\x5E26", nullptr},
            // Would become an ASCII quotation mark, which the user never typed.
            RefusedName{"FullwidthQuotationMark", L"say\xFF02hi\xFF02", nullptr}),
        testing::Values(Field::Source, Field::Destination),
        testing::Values(Way::Typed, Way::Pasted, Way::Picked)),
    NameCaseNamer<RefusedName>());

namespace {

// A name the code page does hold, above 127, and its bytes there.
struct HeldName {
    const char* name;
    unsigned codePage;  // the test prefix's is 1252; others need a locale of their own
    const wchar_t* stem;
    const char* bytes;
};

void PrintTo(const HeldName& row, std::ostream* out)
{
    *out << row.name;
}

class CodePageName : public NameIntoField,
                     public testing::WithParamInterface<std::tuple<HeldName, Field, Way>> {};

}  // namespace

TEST_P(CodePageName, GoesThroughByteForByte)
{
    const HeldName& held = std::get<0>(GetParam());
    Field field = std::get<1>(GetParam());
    Way way = std::get<2>(GetParam());
    if (GetACP() != held.codePage)
        GTEST_SKIP() << "needs code page " << held.codePage << ", this is " << GetACP();
    bool isSource = field == Field::Source;
    std::string path = folder + "\\" + held.bytes + (isSource ? ".wav" : ".cdt");
    std::wstring widePath = InFolder(held.stem + std::wstring(isSource ? L".wav" : L".cdt"));
    ASSERT_TRUE(CreateSmallFile(widePath));
    Fill("plain.wav", "plain.cdt");

    Enter(field, way, widePath);
    if (HasFatalFailure())
        return;

    std::string source = "plain.wav";
    std::string destination = "plain.cdt";
    std::string tmpFile;
    if (!isSource) {
        destination = path;
    } else {
        source = path;
        if (way == Way::Picked) {
            destination = folder + "\\" + held.bytes + ".cdt";
            tmpFile = folder + "\\" + held.bytes + ".tmp";
        }
    }
    ExpectFields(source, destination);
    // A destination that exists is asked about, but not after the picker's prompt.
    std::string log = !isSource && way != Way::Picked ? RunToDoneReplacing(destination) : RunToDone();
    EXPECT_TRUE(
        SameText(log, DoneReport("", source, destination, tmpFile, Echo({source, destination}))));
}

INSTANTIATE_TEST_SUITE_P(
    Names, CodePageName,
    testing::Combine(
        testing::Values(
            // e acute and the euro sign, which 1252 holds at 0x80.
            HeldName{"Cafe", 1252, L"caf\x00E9 \x20AC", "caf\xE9 \x80"},
            // Katakana "te-e-pu", two bytes each; the file dialog counts them
            // as one unit each.
            HeldName{"DoubleByte", 932, L"\x30C6\x30FC\x30D7", "\x83\x65\x81\x5B\x83\x76"}),
        testing::Values(Field::Source, Field::Destination),
        testing::Values(Way::Typed, Way::Pasted, Way::Picked)),
    NameCaseNamer<HeldName>());

// In a double-byte code page a name of fewer than 260 units can need more
// than 259 bytes: the pick is refused as too long and changes nothing.
TEST_F(NameIntoField, DoubleBytePathTooLongForAPathIsRefusedWhenPicked)
{
    if (GetACP() != 932)
        GTEST_SKIP() << "needs code page 932, this is " << GetACP();
    // Two bytes each in the code page, three in the UTF-8 names on disk,
    // where a name may have 255 bytes.
    std::wstring subfolder = InFolder(std::wstring(80, L'\x30C6'));
    std::wstring path = subfolder + L"\\" + std::wstring(70, L'\x30D7') + L".wav";
    ASSERT_LT(path.size(), 260u);
    ASSERT_TRUE(CreateDirectoryW(subfolder.c_str(), nullptr));
    ASSERT_TRUE(CreateSmallFile(path));
    Fill("plain.wav", "plain.cdt");

    Enter(Field::Source, Way::Picked, path);

    std::optional<Notice> refusal = WaitForNotice(program);
    ASSERT_TRUE(refusal) << "no notice";
    EXPECT_EQ(SeenOf(*refusal), (Seen{"Error", "Source path too long", NoticeIcon::Warning, dialog}));
    EXPECT_TRUE(DismissNotice(*refusal));
    ExpectFields("plain.wav", "plain.cdt");
    DeleteFileW(path.c_str());
    RemoveDirectoryW(subfolder.c_str());
}

namespace {

// Katakana "te" and "pu": two bytes each in code page 932, three in the
// UTF-8 names on disk, where a name may have 255 bytes.
constexpr wchar_t kTe = L'\x30C6';
constexpr char kTeBytes[] = "\x83\x65";
constexpr wchar_t kPu = L'\x30D7';
constexpr char kPuBytes[] = "\x83\x76";

// A path of exactly `length` bytes in code page 932: the program's folder,
// katakana folders made on the way, and a katakana file name; in UTF-16
// and in the bytes the converter gets.
struct DoubleBytePath {
    std::wstring wide;
    std::string bytes;
};

DoubleBytePath MakeDoubleBytePath(const std::string& folder, std::size_t length,
                                  const std::string& extension)
{
    DoubleBytePath path = {Widened(folder), folder};
    const std::size_t folderUnits = 60;
    while (length - path.bytes.size() - 1 - extension.size() > 2 * 80) {
        path.wide += L"\\" + std::wstring(folderUnits, kTe);
        path.bytes += "\\";
        for (std::size_t i = 0; i < folderUnits; ++i)
            path.bytes += kTeBytes;
        CreateDirectoryW(path.wide.c_str(), nullptr);
    }
    path.wide += L"\\";
    path.bytes += "\\";
    std::size_t stem = length - path.bytes.size() - extension.size();
    if (stem % 2 == 1) {
        path.wide += L"a";
        path.bytes += "a";
    }
    for (std::size_t i = 0; i < stem / 2; ++i) {
        path.wide += kPu;
        path.bytes += kPuBytes;
    }
    path.wide += Widened(extension);
    path.bytes += extension;
    return path;
}

struct LengthCase {
    const char* name;
    std::size_t bytes;
    // Without an extension the path ends in a double-byte character, which
    // an ANSI read into 261 bytes would not split: it stopped at 259.
    bool withExtension;
};

class DoubleByteLength : public NameIntoField,
                         public testing::WithParamInterface<std::tuple<LengthCase, Field, Way>> {};

}  // namespace

// A path goes through byte for byte up to 259 bytes and is refused from 260
// on, never cut, typed, pasted or picked.
TEST_P(DoubleByteLength, GoesThroughWholeOrIsRefusedAsTooLong)
{
    if (GetACP() != 932)
        GTEST_SKIP() << "needs code page 932, this is " << GetACP();
    const LengthCase& c = std::get<0>(GetParam());
    std::size_t length = c.bytes;
    Field field = std::get<1>(GetParam());
    Way way = std::get<2>(GetParam());
    bool isSource = field == Field::Source;
    DoubleBytePath path =
        MakeDoubleBytePath(folder, length, !c.withExtension ? "" : isSource ? ".wav" : ".cdt");
    ASSERT_EQ(path.bytes.size(), length);
    ASSERT_TRUE(CreateSmallFile(path.wide));
    Fill("plain.wav", "plain.cdt");

    // Without an extension the picker takes the name with ".cdt", which is not there.
    Enter(field, way, path.wide, c.withExtension);
    if (HasFatalFailure())
        return;

    if (length > 259) {
        const char* message = isSource ? "Source path too long" : "Destination path too long";
        std::optional<Notice> refusal = way == Way::Picked ? WaitForNotice(program) : Go();
        ASSERT_TRUE(refusal) << "no notice";
        EXPECT_EQ(SeenOf(*refusal), (Seen{"Error", message, NoticeIcon::Warning, dialog}));
        EXPECT_TRUE(DismissNotice(*refusal));
        EXPECT_TRUE(SameText(Text(Item(IDC_LOG)), BuildReportHead()));
        EXPECT_FALSE(NoticeShowing(program)) << "something followed the refusal";
        if (way == Way::Picked)
            ExpectFields("plain.wav", "plain.cdt");
        else
            EXPECT_EQ(UnicodeText(Item(FieldId(field))), path.wide);
        return;
    }

    std::string source = isSource ? path.bytes : "plain.wav";
    std::string destination = isSource ? "plain.cdt" : path.bytes;
    std::string tmpFile;
    if (isSource && way == Way::Picked) {
        std::string stem = path.bytes.substr(0, length - 3);
        destination = stem + "cdt";
        tmpFile = stem + "tmp";
    }
    ExpectFields(source, destination);
    std::string log = !isSource && way != Way::Picked ? RunToDoneReplacing(destination) : RunToDone();
    EXPECT_TRUE(
        SameText(log, DoneReport("", source, destination, tmpFile, Echo({source, destination}))));
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, DoubleByteLength,
    testing::Combine(testing::Values(LengthCase{"Bytes259", 259, true}, LengthCase{"Bytes260", 260, true},
                                     LengthCase{"Bytes261", 261, true},
                                     LengthCase{"Bytes261EndingInKatakana", 261, false},
                                     LengthCase{"Bytes265EndingInKatakana", 265, false}),
                     testing::Values(Field::Source, Field::Destination),
                     testing::Values(Way::Typed, Way::Pasted, Way::Picked)),
    NameCaseNamer<LengthCase>());
