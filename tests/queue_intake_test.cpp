#include "app/open/queue_intake.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <cwctype>
#include <ostream>
#include <string>
#include <vector>

#include "row_name.h"

namespace {

struct RecordingNameCase {
    const wchar_t* name;
    bool recording;
};

class IsRecordingNameTest : public testing::TestWithParam<RecordingNameCase> {};

}  // namespace

TEST_P(IsRecordingNameTest, GoesByTheExtensionInAnyCase)
{
    EXPECT_EQ(IsRecordingName(GetParam().name), GetParam().recording) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Names, IsRecordingNameTest,
    testing::Values(RecordingNameCase{L"C:\\t\\a.voc", true}, RecordingNameCase{L"a.CSW", true},
                    RecordingNameCase{L"a.Wav", true}, RecordingNameCase{L"a.iff", true},
                    RecordingNameCase{L"a.AIF", true}, RecordingNameCase{L"a.aiff", true},
                    RecordingNameCase{L"a.cdt", false}, RecordingNameCase{L"a.wave", false},
                    RecordingNameCase{L"a.wav.txt", false}, RecordingNameCase{L"wav", false},
                    RecordingNameCase{L"C:\\x.wav\\take", false}, RecordingNameCase{L"", false}));

namespace {

struct NamedCase {
    const char* name;
    std::vector<GivenName> given;
    std::vector<std::wstring> recordings;
    std::vector<std::wstring> foldersWithout;
};

void PrintTo(const NamedCase& row, std::ostream* out)
{
    *out << row.name;
}

class RecordingsNamedTest : public testing::TestWithParam<NamedCase> {};

GivenName File(const wchar_t* name)
{
    return {name, false, {}};
}

GivenName Folder(const wchar_t* name, std::vector<std::wstring> files)
{
    return {name, true, std::move(files)};
}

}  // namespace

TEST_P(RecordingsNamedTest, TakeEveryFileNamedAndTheRecordingsInEachFolder)
{
    const NamedCase& c = GetParam();
    NamedRecordings named = RecordingsNamed(c.given);
    EXPECT_EQ(named.recordings, c.recordings);
    EXPECT_EQ(named.foldersWithout, c.foldersWithout);
}

INSTANTIATE_TEST_SUITE_P(
    Names, RecordingsNamedTest,
    testing::Values(
        // A file named explicitly joins whatever its extension, or none.
        NamedCase{"FilesWhateverTheirExtension",
                  {File(L"C:\\b.wav"), File(L"C:\\notes.txt"), File(L"C:\\missing")},
                  {L"C:\\b.wav", L"C:\\notes.txt", L"C:\\missing"},
                  {}},
        NamedCase{"FolderByExtension",
                  {Folder(L"C:\\t", {L"C:\\t\\a.WAV", L"C:\\t\\a.cdt", L"C:\\t\\b.aiff",
                                     L"C:\\t\\readme"})},
                  {L"C:\\t\\a.WAV", L"C:\\t\\b.aiff"},
                  {}},
        NamedCase{"FolderWithoutRecordings",
                  {Folder(L"C:\\t", {L"C:\\t\\a.cdt"}), Folder(L"C:\\e", {})},
                  {},
                  {L"C:\\t", L"C:\\e"}},
        NamedCase{"FilesAndFolders",
                  {Folder(L"C:\\e", {}), File(L"C:\\x.cdt"), Folder(L"C:\\t", {L"C:\\t\\a.voc"})},
                  {L"C:\\x.cdt", L"C:\\t\\a.voc"},
                  {L"C:\\e"}}),
    RowName());

namespace {

// Orders by length, then as wcscmp: any order the platform gives must be
// the one kept, not the names' own.
int ShorterFirst(const wchar_t* a, const wchar_t* b)
{
    std::size_t la = std::wcslen(a), lb = std::wcslen(b);
    if (la != lb)
        return la < lb ? -1 : 1;
    return std::wcscmp(a, b);
}

bool SameButAsciiCase(const wchar_t* a, const wchar_t* b)
{
    for (; *a && *b; ++a, ++b)
        if (std::towlower(*a) != std::towlower(*b))
            return false;
    return *a == *b;
}

const NameOrder kShorterFirst = {ShorterFirst, SameButAsciiCase};

Candidate Known(const wchar_t* name, unsigned long long index, unsigned long long volume = 7,
                unsigned long long indexHigh = 0)
{
    FileStamp identity;
    identity.look = FileLook::File;
    identity.volume = volume;
    identity.index = index;
    identity.indexHigh = indexHigh;
    return {name, identity};
}

Candidate Unknown(const wchar_t* name)
{
    return {name, {}};
}

struct TwinsCase {
    const char* name;
    std::vector<Candidate> candidates;
    std::vector<std::wstring> kept;
};

void PrintTo(const TwinsCase& row, std::ostream* out)
{
    *out << row.name;
}

class OrderedWithoutTwinsTest : public testing::TestWithParam<TwinsCase> {};

}  // namespace

TEST_P(OrderedWithoutTwinsTest, KeepEachFileOnceInThePlatformsOrder)
{
    EXPECT_EQ(OrderedWithoutTwins(GetParam().candidates, kShorterFirst), GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(
    Candidates, OrderedWithoutTwinsTest,
    testing::Values(
        TwinsCase{"InThePlatformsOrder",
                  {Known(L"C:\\ccc", 1), Known(L"C:\\a", 2), Known(L"C:\\bb", 3)},
                  {L"C:\\a", L"C:\\bb", L"C:\\ccc"}},
        // Another spelling, a short name or a link of one file: the first in
        // order stays.
        TwinsCase{"OneFileByTwoNames",
                  {Known(L"C:\\long name.wav", 5), Known(L"C:\\LONGNA~1.WAV", 5)},
                  {L"C:\\LONGNA~1.WAV"}},
        TwinsCase{"SameIndexOnAnotherVolume",
                  {Known(L"C:\\a.wav", 5, 1), Known(L"D:\\a.wav", 5, 2)},
                  {L"C:\\a.wav", L"D:\\a.wav"}},
        // ReFS ids differ only in their high half.
        TwinsCase{"IndexesApartInTheHighHalf",
                  {Known(L"C:\\a.wav", 5, 7, 1), Known(L"C:\\b.wav", 5, 7, 2)},
                  {L"C:\\a.wav", L"C:\\b.wav"}},
        // A share that gives every file the identity 0 tells none apart:
        // the names decide.
        TwinsCase{"EveryFileOfAShareIdentifiedAsZero",
                  {Known(L"N:\\b.wav", 0, 0), Known(L"N:\\a.wav", 0, 0),
                   Known(L"N:\\A.WAV", 0, 0)},
                  {L"N:\\A.WAV", L"N:\\b.wav"}},
        // Without an identity the names decide, whatever their case.
        TwinsCase{"MissingTwiceInOtherCase",
                  {Unknown(L"C:\\gone.wav"), Unknown(L"C:\\GONE.WAV"), Unknown(L"C:\\gone2.wav")},
                  {L"C:\\GONE.WAV", L"C:\\gone2.wav"}},
        TwinsCase{"TwoFilesNamedAlikeButForCase",
                  {Known(L"/mnt/a.wav", 1), Known(L"/mnt/A.wav", 2)},
                  {L"/mnt/A.wav", L"/mnt/a.wav"}}),
    RowName());
