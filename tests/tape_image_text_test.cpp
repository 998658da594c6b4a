/*
 * Checks the text made from a TapeImageSummary: the one-line report and the separate list view
 * columns. Nearly all the summaries are filled in by hand through Read or Unreadable, so wording,
 * plurals and rounding are tested without any image bytes. The last test goes the whole way, from
 * assembled blocks through ReadBytes to the finished line.
 */
#include "tape_bytes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The longest length built from this, 4503 s, is 15,760,500,000 T-states, which is past 32 bits,
// so the products must stay 64 bits wide.
constexpr std::uint64_t kTStatesPerSecond = 3500000;

// The bad checks and the bad blocks are given separately because one block can fail several
// checks, as in the row with 3 bad checks, all in block 2. The whole length goes into the pulses;
// pauseMs keeps its default.
TapeImageSummary Read(std::size_t blocks, std::uint64_t dataBytes, std::uint64_t seconds,
                      std::uint64_t checks = 0, std::uint64_t badChecks = 0,
                      std::vector<std::size_t> badBlocks = {})
{
    TapeImageSummary summary;
    summary.verdict = TapeVerdict::Read;
    summary.blocks = blocks;
    summary.dataBytes = dataBytes;
    summary.pulseTStates = seconds * kTStatesPerSecond;
    summary.checks = checks;
    summary.badChecks = badChecks;
    summary.badBlocks = std::move(badBlocks);
    return summary;
}

// Blocks count from 1, and those before the stop count as read: stopping in block 12 leaves 11.
// Passing 0 would wrap the unsigned subtraction.
TapeImageSummary Unreadable(TapeVerdict verdict, std::size_t block)
{
    TapeImageSummary summary;
    summary.verdict = verdict;
    summary.stoppedAtBlock = block;
    summary.blocks = block - 1;
    return summary;
}

TEST(TapeImageText, TheReportLineInEachForm)
{
    struct Case {
        TapeImageSummary summary;
        const char* line;
    };
    // "check" agrees with the total ("1 of 1 check bad"), "block" in the brackets with the number
    // listed. Minutes run on past an hour, so 4503 s is 75:03.
    const Case kCases[] = {
        {Read(14, 48213, 185, 38), " Tape image: 14 blocks, 48213 bytes of data, 3:05, 38 checks good"},
        {Read(14, 48213, 185, 38, 2, {5, 9}),
         " Tape image: 14 blocks, 48213 bytes of data, 3:05, 2 of 38 checks bad (blocks 5, 9)"},
        {Read(3, 512, 7), " Tape image: 3 blocks, 512 bytes of data, 0:07, unchecked"},
        {Read(1, 19, 5, 1), " Tape image: 1 block, 19 bytes of data, 0:05, 1 check good"},
        {Read(1, 19, 5, 1, 1, {1}), " Tape image: 1 block, 19 bytes of data, 0:05, 1 of 1 check bad (block 1)"},
        {Read(2, 2100, 4, 9, 3, {2}), " Tape image: 2 blocks, 2100 bytes of data, 0:04, 3 of 9 checks bad (block 2)"},
        {Read(0, 0, 0), " Tape image: 0 blocks, 0 bytes of data, 0:00, unchecked"},
        {Read(1, 1, 0), " Tape image: 1 block, 1 byte of data, 0:00, unchecked"},
        {Read(500, 4000000, 75 * 60 + 3, 30000),
         " Tape image: 500 blocks, 4000000 bytes of data, 75:03, 30000 checks good"},
        {Unreadable(TapeVerdict::NotATapeImage, 1), " Tape image: not a tape image"},
        {Unreadable(TapeVerdict::CutShort, 12), " Tape image: cut short in block 12"},
        {Unreadable(TapeVerdict::UnknownBlock, 12), " Tape image: unknown block in block 12"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(TapeImageLine(c.summary), c.line);
}

TEST(TapeImageText, TenBadBlocksAreListedAndNoMore)
{
    // The two lists sit on either side of the limit. Only the list is cut short: the count before
    // it still says 11.
    std::vector<std::size_t> ten{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    std::vector<std::size_t> eleven{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    EXPECT_EQ(TapeImageLine(Read(20, 100, 60, 20, 10, ten)),
              " Tape image: 20 blocks, 100 bytes of data, 1:00, 10 of 20 checks bad "
              "(blocks 1, 2, 3, 4, 5, 6, 7, 8, 9, 10)");
    EXPECT_EQ(TapeImageLine(Read(20, 100, 60, 20, 11, eleven)),
              " Tape image: 20 blocks, 100 bytes of data, 1:00, 11 of 20 checks bad "
              "(blocks 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, ...)");
}

TEST(TapeImageText, TheLengthIsRoundedToTheNearestSecondPausesIncluded)
{
    struct Case {
        std::uint64_t tStates;
        std::uint64_t pauseMs;
        const char* length;
    };
    // Pulses and pauses must be added before rounding: 875,000 T-states and 250 ms are each a
    // quarter second and would vanish if rounded alone. Rounding must also come before the split
    // into minutes, so that 59.5 s gives 1:00 and not 0:60.
    const Case kCases[] = {
        {0, 0, "0:00"},
        {kTStatesPerSecond / 2 - 1, 0, "0:00"},
        {kTStatesPerSecond / 2, 0, "0:01"},
        {0, 499, "0:00"},
        {0, 500, "0:01"},
        {kTStatesPerSecond / 4, 250, "0:01"},  // a quarter second each
        {kTStatesPerSecond / 4, 249, "0:00"},
        {59 * kTStatesPerSecond, 499, "0:59"},
        {59 * kTStatesPerSecond, 500, "1:00"},
        {0, (75 * 60 + 3) * 1000, "75:03"},
        {0, 10 * 3600 * 1000, "600:00"},
    };
    for (const Case& c : kCases) {
        // Read takes whole seconds and no pause, so both fields are set directly afterwards. Its
        // verdict matters, as an unreadable image has an empty length column.
        TapeImageSummary summary = Read(1, 0, 0);
        summary.pulseTStates = c.tStates;
        summary.pauseMs = c.pauseMs;
        EXPECT_EQ(TapeLengthColumn(summary), c.length) << c.tStates << " T-states, " << c.pauseMs << " ms";
    }
}

TEST(TapeImageText, TheListViewColumns)
{
    struct Case {
        TapeImageSummary summary;
        const char* blocks;
        const char* data;
        const char* length;
        const char* checks;
        const char* verdict;
    };
    // An unreadable image leaves the number columns empty, although its summary still holds a
    // block count, 11 for the one cut short in block 12.
    const Case kCases[] = {
        {Read(14, 48213, 185, 38), "14", "48213", "3:05", "38 good", ""},
        {Read(14, 48213, 185, 38, 2, {5, 9}), "14", "48213", "3:05", "2 of 38 bad", ""},
        {Read(3, 512, 7), "3", "512", "0:07", "unchecked", ""},
        {Unreadable(TapeVerdict::NotATapeImage, 1), "", "", "", "", "not a tape image"},
        {Unreadable(TapeVerdict::CutShort, 12), "", "", "", "", "cut short in block 12"},
        {Unreadable(TapeVerdict::UnknownBlock, 3), "", "", "", "", "unknown block in block 3"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.verdict);
        EXPECT_EQ(TapeBlocksColumn(c.summary), c.blocks);
        EXPECT_EQ(TapeDataColumn(c.summary), c.data);
        EXPECT_EQ(TapeLengthColumn(c.summary), c.length);
        EXPECT_EQ(TapeChecksColumn(c.summary), c.checks);
        EXPECT_EQ(TapeVerdictText(c.summary), c.verdict);
    }
}

TEST(TapeImageText, AnImageReadThroughToItsLine)
{
    // 448 bytes of 0x80 (an even count: they XOR to 0) after data's pilot:
    // 3223 * 2168 + 667 + 735 + 448 * 2 * 1710 + 448 * 7 * 2 * 855
    // = 13,883,586 T-states, 3.97 s; with the pauses of 1 s and 4 s, 8.97 s.
    TapeImageSummary summary = ReadBytes(
        TapeOf({PauseBlock(4000), StandardBlock(Bytes(448, 0x80), 1000), PureBlock({})}));
    // All three blocks are counted, but the data bytes and the check come from the standard block
    // alone.
    EXPECT_EQ(TapeImageLine(summary), " Tape image: 3 blocks, 448 bytes of data, 0:09, 1 check good");
}

}  // namespace
