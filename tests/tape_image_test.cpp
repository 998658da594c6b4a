#include "tape_bytes.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <set>

namespace {

// A block's body as the format's table gives it: `length` bytes in all, with
// its count `count` in the `width`-byte field at `at` (no field when 0).
struct LengthRule {
    unsigned char id;
    std::size_t length;  // worked out by hand from the table
    std::size_t at;
    int width;
    std::uint32_t count;
};

// Counts of 258 where the field has two bytes or more, so that a high byte
// that was not read shows.
const LengthRule kLengthRules[] = {
    {0x10, 4 + 258, 2, 2, 258},       // pause, N, data
    {0x11, 0x12 + 258, 0x0F, 3, 258}, // timings, pause, N, data
    {0x12, 4, 0, 0, 0},               // pulse length, count
    {0x13, 1 + 2 * 3, 0, 1, 3},       // n, n pulse lengths
    {0x14, 0x0A + 258, 7, 3, 258},    // timings, pause, N, data
    {0x15, 0x08 + 258, 5, 3, 258},    // T-states per sample, pause, used bits, N, samples
    {0x16, 4 + 258, 0, 4, 258},       // deprecated: N counts what follows it
    {0x17, 4 + 258, 0, 4, 258},
    {0x18, 4 + 258, 0, 4, 258},       // N, then N bytes
    {0x19, 4 + 258, 0, 4, 258},
    {0x20, 2, 0, 0, 0},               // ms
    {0x21, 1 + 3, 0, 1, 3},           // n, name
    {0x22, 0, 0, 0, 0},
    {0x23, 2, 0, 0, 0},
    {0x24, 2, 0, 0, 0},
    {0x25, 0, 0, 0, 0},
    {0x26, 2 + 2 * 258, 0, 2, 258},   // n, n offsets
    {0x27, 0, 0, 0, 0},
    {0x28, 2 + 258, 0, 2, 258},       // N, then N bytes
    {0x2A, 4, 0, 4, 0},               // N, always 0
    {0x2B, 4 + 1, 0, 4, 1},           // N, always 1, level
    {0x30, 1 + 3, 0, 1, 3},           // n, text
    {0x31, 2 + 3, 1, 1, 3},           // display time, n, text
    {0x32, 2 + 258, 0, 2, 258},       // N, then N bytes
    {0x33, 1 + 3 * 3, 0, 1, 3},       // n, n entries of 3 bytes
    {0x34, 8, 0, 0, 0},               // deprecated
    {0x35, 0x0E + 258, 10, 4, 258},   // id text, N, then N bytes
    {0x40, 4 + 258, 1, 3, 258},       // deprecated: type, N
    {0x5A, 9, 0, 0, 0},               // glue
};

Bytes BlockOf(const LengthRule& rule, std::uint32_t count)
{
    Bytes block{rule.id};
    Bytes body(rule.length, 0);
    for (int i = 0; i < rule.width; ++i)
        body[rule.at + i] = static_cast<unsigned char>(count >> 8 * i);
    PutBytes(block, body);
    return block;
}

TEST(TapeImageBlocks, EachIdIsFollowedByTheNextBlockWhereItsLengthEnds)
{
    for (const LengthRule& rule : kLengthRules) {
        SCOPED_TRACE(testing::Message() << "block 0x" << std::hex << int(rule.id));
        TapeImageSummary summary = ReadBytes(TapeOf({BlockOf(rule, rule.count), PauseBlock(777)}));
        EXPECT_EQ(summary.verdict, TapeVerdict::Read);
        EXPECT_EQ(summary.blocks, 2u);
        EXPECT_EQ(summary.pauseMs, 777u);
    }
}

TEST(TapeImageBlocks, ACountOneUnitLongerThanTheFileIsCutShort)
{
    for (const LengthRule& rule : kLengthRules) {
        if (rule.width == 0)
            continue;
        SCOPED_TRACE(testing::Message() << "block 0x" << std::hex << int(rule.id));
        // The field's highest byte one more: far past the end.
        std::uint32_t tooLong = rule.count + (1u << 8 * (rule.width - 1));
        TapeImageSummary summary = ReadBytes(TapeOf({PauseBlock(1), BlockOf(rule, tooLong)}));
        EXPECT_EQ(summary.verdict, TapeVerdict::CutShort);
        EXPECT_EQ(summary.stoppedAtBlock, 2u);
    }
}

TEST(TapeImageBlocks, LengthsAtTheTopOfTheirFieldsAreCutShortNotWrappedAround)
{
    const LengthRule kWidest[] = {
        {0x18, 4, 0, 4, 0xFFFFFFFF},
        {0x35, 0x0E, 10, 4, 0xFFFFFFFF},
        {0x26, 2, 0, 2, 0xFFFF},
        {0x11, 0x12, 0x0F, 3, 0xFFFFFF},
    };
    for (const LengthRule& rule : kWidest) {
        SCOPED_TRACE(testing::Message() << "block 0x" << std::hex << int(rule.id));
        TapeImageSummary summary = ReadBytes(TapeOf({BlockOf(rule, rule.count)}));
        EXPECT_EQ(summary.verdict, TapeVerdict::CutShort);
        EXPECT_EQ(summary.stoppedAtBlock, 1u);
    }
}

TEST(TapeImageBlocks, AnIdTheFormatDoesNotDefineLeavesTheRestUnreadable)
{
    std::set<unsigned> known;
    for (const LengthRule& rule : kLengthRules)
        known.insert(rule.id);
    for (unsigned id = 0; id < 256; ++id) {
        if (known.count(id))
            continue;
        SCOPED_TRACE(testing::Message() << "block 0x" << std::hex << id);
        Bytes unknown{static_cast<unsigned char>(id), 0, 0, 0, 0};
        TapeImageSummary summary = ReadBytes(TapeOf({PauseBlock(1), PauseBlock(2), unknown, PauseBlock(3)}));
        EXPECT_EQ(summary.verdict, TapeVerdict::UnknownBlock);
        EXPECT_EQ(summary.stoppedAtBlock, 3u);
    }
}

TEST(TapeImageHeader, OnlyTheSignatureAndMajorRevisionOneMakeATapeImage)
{
    struct Case {
        const char* what;
        Bytes bytes;
        TapeVerdict verdict;
    };
    const Case kCases[] = {
        {"empty", {}, TapeVerdict::NotATapeImage},
        {"signature alone", {'Z', 'X', 'T', 'a', 'p', 'e', '!', 0x1A}, TapeVerdict::NotATapeImage},
        {"no minor", {'Z', 'X', 'T', 'a', 'p', 'e', '!', 0x1A, 1}, TapeVerdict::NotATapeImage},
        {"lower case", {'z', 'x', 't', 'a', 'p', 'e', '!', 0x1A, 1, 20}, TapeVerdict::NotATapeImage},
        {"no 0x1A", {'Z', 'X', 'T', 'a', 'p', 'e', '!', 0x1B, 1, 20}, TapeVerdict::NotATapeImage},
        {"major 2", {'Z', 'X', 'T', 'a', 'p', 'e', '!', 0x1A, 2, 0}, TapeVerdict::NotATapeImage},
        {"a RIFF wave", {'R', 'I', 'F', 'F', 0x24, 0, 0, 0, 'W', 'A', 'V', 'E'}, TapeVerdict::NotATapeImage},
        {"revision 1.20, no blocks", TapeHeader(), TapeVerdict::Read},
        {"revision 1.13", {'Z', 'X', 'T', 'a', 'p', 'e', '!', 0x1A, 1, 13}, TapeVerdict::Read},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        TapeImageSummary summary = ReadBytes(c.bytes);
        EXPECT_EQ(summary.verdict, c.verdict);
        EXPECT_EQ(summary.blocks, 0u);
        EXPECT_EQ(summary.stoppedAtBlock, 0u);
    }
}

// One block of every kind in one image, each with a body of its own bytes.
struct EveryKind {
    Bytes image = TapeHeader();
    std::vector<std::size_t> blockEnds;  // where each block ends in the image

    EveryKind()
    {
        for (const LengthRule& rule : kLengthRules) {
            Bytes block = BlockOf(rule, rule.count);
            for (std::size_t i = 1; i < block.size(); ++i)
                if (i - 1 < rule.at || i - 1 >= rule.at + rule.width)
                    block[i] = static_cast<unsigned char>(i * 37);
            PutBytes(image, block);
            blockEnds.push_back(image.size());
        }
    }
};

TEST(TapeImageCuts, AnImageCutAtEveryByteGivesAVerdictAndReadsNothingPastTheCut)
{
    EveryKind whole;
    ASSERT_EQ(ReadBytes(whole.image).verdict, TapeVerdict::Read);
    ASSERT_EQ(ReadBytes(whole.image).blocks, whole.blockEnds.size());
    for (std::size_t cut = 0; cut < whole.image.size(); ++cut) {
        SCOPED_TRACE(testing::Message() << "cut at " << cut);
        TapeImageSummary summary =
            ReadBytes(Bytes(whole.image.begin(), whole.image.begin() + cut));
        if (cut < TapeHeader().size()) {
            EXPECT_EQ(summary.verdict, TapeVerdict::NotATapeImage);
            continue;
        }
        std::size_t wholeBlocks = 0;
        while (whole.blockEnds[wholeBlocks] <= cut)
            ++wholeBlocks;
        std::size_t lastEnd = wholeBlocks == 0 ? TapeHeader().size() : whole.blockEnds[wholeBlocks - 1];
        if (cut == lastEnd) {
            EXPECT_EQ(summary.verdict, TapeVerdict::Read);
            EXPECT_EQ(summary.blocks, wholeBlocks);
        } else {
            EXPECT_EQ(summary.verdict, TapeVerdict::CutShort);
            EXPECT_EQ(summary.stoppedAtBlock, wholeBlocks + 1);
            EXPECT_EQ(summary.blocks, wholeBlocks);
        }
    }
}

}  // namespace
