#include "conversion/recording_queue.h"

#include <gtest/gtest.h>

#include <string>

struct TapeImageCase {
    std::wstring recording;
    std::wstring imageFolder;
    std::wstring image;
};

class TapeImageForTest : public testing::TestWithParam<TapeImageCase> {};

TEST_P(TapeImageForTest, DerivesTheNameAPickedSourceGives)
{
    const TapeImageCase& c = GetParam();
    EXPECT_EQ(TapeImageFor(c.recording, c.imageFolder), c.image);
}

INSTANTIATE_TEST_SUITE_P(
    Names, TapeImageForTest,
    testing::Values(
        TapeImageCase{L"C:\\tapes\\game.wav", L"", L"C:\\tapes\\game.cdt"},
        TapeImageCase{L"C:\\tapes\\side a.AIFF", L"", L"C:\\tapes\\side a.cdt"},
        TapeImageCase{L"C:\\tapes\\two.dots.voc", L"", L"C:\\tapes\\two.dots.cdt"},
        // No extension, a dot only in a folder's name, a name ending in a dot.
        TapeImageCase{L"C:\\tapes\\take1", L"", L"C:\\tapes\\take1.cdt"},
        TapeImageCase{L"C:\\my.tapes\\take1", L"", L"C:\\my.tapes\\take1.cdt"},
        TapeImageCase{L"C:\\tapes\\take2.", L"", L"C:\\tapes\\take2.cdt"},
        // Into a chosen folder, with or without its closing backslash.
        TapeImageCase{L"C:\\tapes\\game.wav", L"D:\\images", L"D:\\images\\game.cdt"},
        TapeImageCase{L"C:\\tapes\\game.wav", L"D:\\", L"D:\\game.cdt"},
        TapeImageCase{L"C:\\my.tapes\\take1", L"D:\\out.d", L"D:\\out.d\\take1.cdt"},
        TapeImageCase{L"\\\\server\\share\\t\\a.csw", L"", L"\\\\server\\share\\t\\a.cdt"}));
