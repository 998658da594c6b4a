/*
 * Builds small tape images in memory and checks the totals that ReadTapeImage reports for them:
 * checks made and failed, blocks with a failure, data bytes, and playing time. The test data comes
 * from the builders in tape_bytes.h, with a few block kinds laid out by hand here, and goes
 * through ReadBytes to a TapeImageSummary. Tables of cases hold the expected figures beside the
 * block that gives them. The verdict is asserted first, since the totals of an image not read to
 * its end would mean nothing here.
 */
#include "tape_bytes.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

// Flips a bit of segment `s`'s data.
Bytes WithSegmentSpoilt(Bytes record, int s)
{
    // A record is the sync byte, then 258 bytes a segment: 256 of data and 2 of CRC. With `s`
    // counted from 0, s = 1 changes index 1 + 258 + 100 = 359, byte 100 of the second segment.
    // Sync, length and trailer stay as they were, so the record is still recognised and just that
    // segment's CRC fails.
    record[1 + 258 * s + 100] ^= 0x10;
    return record;
}

// `checks` and `bad` count single checks, not blocks: a CPC record brings one for each segment, a
// Spectrum block one in all.
struct ChecksCase {
    const char* what;
    Bytes block;
    std::uint64_t checks;
    std::uint64_t bad;
};

void ExpectChecks(const ChecksCase& c)
{
    SCOPED_TRACE(c.what);
    // The pause in front makes the block under test number 2, so a number counted from 0, or one
    // that skips blocks without checks, would show.
    TapeImageSummary summary = ReadBytes(TapeOf({PauseBlock(1), c.block}));
    ASSERT_EQ(summary.verdict, TapeVerdict::Read);
    EXPECT_EQ(summary.checks, c.checks);
    EXPECT_EQ(summary.badChecks, c.bad);
    // However many checks fail in the block, its number is expected once: 3 checks with 2 bad
    // still give {2}.
    EXPECT_EQ(summary.badBlocks, c.bad ? std::vector<std::size_t>{2} : std::vector<std::size_t>{});
}

TEST(TapeImageChecks, SpectrumBlocksAreGoodWhenAllTheirBytesXorToZero)
{
    // Type 3 (bytes), a name of 10 characters, length, start, unused.
    Bytes header = RomBlock(0x00, {3, 'n', 'a', 'm', 'e', ' ', ' ', ' ', ' ', ' ', ' ',
                                   100, 0, 0, 0x80, 0, 0});
    // 300 equal bytes cancel out in the XOR, so the checksum is the flag itself, 0xFF; the spoilt
    // copy below ends in 0xFE.
    Bytes data = RomBlock(0xFF, Bytes(300, 0x5A));
    Bytes badData = data;
    badData.back() ^= 0x01;
    Bytes badFlag = header;
    badFlag[0] = 0x01;
    // The single 0x00 XORs to zero by itself, yet must count as no check rather than a good one.
    // The pure data row carries bytes that fail in a standard block, to show that the Spectrum
    // rule isn't applied there.
    const ChecksCase kCases[] = {
        {"a header", StandardBlock(header), 1, 0},
        {"a data block", StandardBlock(data), 1, 0},
        {"a wrong checksum", StandardBlock(badData), 1, 1},
        {"a flag changed", StandardBlock(badFlag), 1, 1},
        {"flag and checksum only", StandardBlock({0xFF, 0xFF}), 1, 0},
        {"two bytes that differ", StandardBlock({0x00, 0x01}), 1, 1},
        {"one byte: no room for flag and checksum", StandardBlock({0x00}), 0, 0},
        {"no bytes", StandardBlock({}), 0, 0},
        {"the same bytes in a pure data block", PureBlock(badData), 0, 0},
    };
    for (const ChecksCase& c : kCases)
        ExpectChecks(c);
}

TEST(TapeImageChecks, CpcSegmentsAreGoodWhenTheirCrcIsStoredComplementedHighByteFirst)
{
    Bytes oneLonger = CpcRecord(0x16, 2);
    // Put in before the four 0xFF bytes, so that both ends still look right and the length alone,
    // 522 instead of 1 + 2 * 258 + 4 = 521, rules the record out.
    oneLonger.insert(oneLonger.end() - 4, 0x00);
    Bytes trailerNotAllFF = CpcRecord(0x16, 2);
    trailerNotAllFF[trailerNotAllFF.size() - 2] = 0xFE;
    // T-states per sample (79), pause (0) and used bits (8); the 3-byte length and the record
    // itself follow.
    Bytes directRecording{0x15, 79, 0, 0, 0, 8};
    PutLittle(directRecording, static_cast<std::uint32_t>(CpcRecord(0x16, 1).size()), 3);
    PutBytes(directRecording, CpcRecord(0x16, 1));
    // Bytes that miss the layout give no checks at all, not bad ones. The row without a segment
    // has the length the layout gives for zero segments, 1 + 0 + 4, and still counts nothing.
    const ChecksCase kCases[] = {
        {"a header record in a turbo block", TurboBlock(CpcRecord(0x2C, 1)), 1, 0},
        {"a data record of 8 segments in a pure data block", PureBlock(CpcRecord(0x16, 8)), 8, 0},
        {"a data record of 8 segments in a turbo block", TurboBlock(CpcRecord(0x16, 8)), 8, 0},
        {"segment 2 of 3 spoilt", PureBlock(WithSegmentSpoilt(CpcRecord(0x16, 3), 1)), 3, 1},
        {"segments 1 and 3 of 3 spoilt",
         TurboBlock(WithSegmentSpoilt(WithSegmentSpoilt(CpcRecord(0x16, 3), 0), 2)), 3, 2},
        {"CRCs low byte first", PureBlock(CpcRecord(0x16, 3, CrcStored::LowByteFirst)), 3, 3},
        {"CRCs not complemented", TurboBlock(CpcRecord(0x16, 2, CrcStored::NotComplemented)), 2, 2},
        {"a byte more than the layout", PureBlock(oneLonger), 0, 0},
        {"a trailer not all 0xFF", PureBlock(trailerNotAllFF), 0, 0},
        {"sync and trailer without a segment", PureBlock({0x16, 0xFF, 0xFF, 0xFF, 0xFF}), 0, 0},
        {"a record in a direct recording", directRecording, 0, 0},
    };
    for (const ChecksCase& c : kCases)
        ExpectChecks(c);
}

TEST(TapeImageChecks, EachBlockWithABadCheckIsListedOnceInFileOrder)
{
    Bytes goodRom = RomBlock(0xFF, Bytes(40, 0x11));
    Bytes badRom = goodRom;
    // One flipped bit leaves the XOR of the block at 0x80 instead of zero.
    badRom[5] ^= 0x80;
    TapeImageSummary summary = ReadBytes(TapeOf({
        StandardBlock(goodRom),                                                       // 1
        StandardBlock(badRom),                                                        // 2
        PauseBlock(500),                                                              // 3
        PureBlock(WithSegmentSpoilt(WithSegmentSpoilt(CpcRecord(0x16, 4), 1), 3)),    // 4
        TurboBlock(CpcRecord(0x2C, 1)),                                               // 5
        StandardBlock(badRom),                                                        // 6
    }));
    ASSERT_EQ(summary.verdict, TapeVerdict::Read);
    EXPECT_EQ(summary.checks, 1u + 1 + 4 + 1 + 1);
    // Block 4 adds two failures, for its second and fourth segments, but appears once in the list
    // below.
    EXPECT_EQ(summary.badChecks, 1u + 2 + 1);
    EXPECT_EQ(summary.badBlocks, (std::vector<std::size_t>{2, 4, 6}));
}

TEST(TapeImageData, OnlyTheDataOfStandardTurboAndPureBlocksCounts)
{
    Bytes csw{0x18};
    PutLittle(csw, 10, 4);
    PutBytes(csw, Bytes(10, 1));
    Bytes direct{0x15, 79, 0, 0, 0, 8, 20, 0, 0};
    PutBytes(direct, Bytes(20, 0x0F));
    // 70000 is more than two bytes can hold, so the total is right only if the third byte of the
    // pure block's length is read.
    TapeImageSummary summary = ReadBytes(TapeOf({
        StandardBlock(Bytes(19, 0)), TurboBlock(Bytes(1000, 0)), PureBlock(Bytes(70000, 0)),
        csw, direct, PauseBlock(100),
    }));
    ASSERT_EQ(summary.verdict, TapeVerdict::Read);
    EXPECT_EQ(summary.blocks, 6u);
    EXPECT_EQ(summary.dataBytes, 19u + 1000 + 70000);
}

// Pulse time and pause are kept apart, the one in T-states and the other in milliseconds.
struct TimeCase {
    const char* what;
    Bytes block;
    std::uint64_t tStates;  // summed by hand from the pulses the format gives
    std::uint64_t pauseMs;
};

// The count is a single byte, so a list can hold at most 255 pulses.
Bytes PulseList(std::initializer_list<std::uint32_t> pulses)
{
    Bytes block{0x13, static_cast<unsigned char>(pulses.size())};
    for (std::uint32_t pulse : pulses)
        PutLittle(block, pulse, 2);
    return block;
}

// The samples' values don't matter to the expected time, which is the number of samples times
// `tStatesPerSample`.
Bytes DirectRecording(std::uint32_t tStatesPerSample, std::uint32_t usedBits, std::size_t bytes,
                      std::uint32_t pauseMs)
{
    Bytes block{0x15};
    PutLittle(block, tStatesPerSample, 2);
    PutLittle(block, pauseMs, 2);
    PutLittle(block, usedBits, 1);
    PutLittle(block, static_cast<std::uint32_t>(bytes), 3);
    PutBytes(block, Bytes(bytes, 0xAA));
    return block;
}

// The length of 8 covers the 2-byte pause and 6 filler bytes.
Bytes Recording(unsigned char id, std::uint32_t pauseMs)
{
    Bytes block{id};
    PutLittle(block, 8, 4);
    PutLittle(block, pauseMs, 2);
    PutBytes(block, Bytes(6, 0x33));
    return block;
}

TEST(TapeImageTime, EachBlockPlaysItsPulsesAndItsPause)
{
    // Each bit plays as two equal pulses, hence the factor 2 beside every count of ones or zeros.
    // 1001 is odd, so counting by words leaves a byte over that must be counted too. The tone's
    // bytes are low byte first: 0x03E8 = 1000 T-states, 0x012C = 300 pulses.
    const TimeCase kCases[] = {
        // Flag 0x00 (a header: 8063 pilot pulses), then 0xFF and 0x0F: 12 ones, 12 zeros.
        {"a standard header", StandardBlock({0x00, 0xFF, 0x0F}, 1000),
         8063 * 2168 + 667 + 735 + 12 * 2 * 1710 + 12 * 2 * 855, 1000},
        // Flag 0xFF (data: 3223 pilot pulses), then 0x01: 9 ones, 7 zeros.
        {"standard data", StandardBlock({0xFF, 0x01}, 2000),
         3223 * 2168 + 667 + 735 + 9 * 2 * 1710 + 7 * 2 * 855, 2000},
        // Flag 0x80, the lowest of data: 1 one, 7 zeros.
        {"standard data, flag 0x80", StandardBlock({0x80}, 0),
         3223 * 2168 + 667 + 735 + 1 * 2 * 1710 + 7 * 2 * 855, 0},
        {"an empty standard block: a header's pilot", StandardBlock({}, 0), 8063 * 2168 + 667 + 735, 0},
        // 0xF0 whole, then the first 5 bits of 0xA5 (10100): 6 ones, 7 zeros.
        {"turbo data", TurboBlock({0xF0, 0xA5}, {2000, 600, 700, 10}, {800, 1600, 5, 500}),
         10 * 2000 + 600 + 700 + 6 * 2 * 1600 + 7 * 2 * 800, 500},
        // 0xFF whole, then the first 3 bits of 0x5F (010): 9 ones, 2 zeros.
        {"pure data", PureBlock({0xFF, 0x5F}, {1000, 2000, 3, 700}), 9 * 2 * 2000 + 2 * 2 * 1000, 700},
        {"pure data, no bit of the last byte used", PureBlock({0xFF, 0xFF}, {1000, 2000, 0, 0}),
         8 * 2 * 2000, 0},
        {"pure data claiming 9 bits of the last byte: it has 8", PureBlock({0x00}, {1000, 2000, 9, 0}),
         8 * 2 * 1000, 0},
        // Long enough to be counted a word at a time, in several rounds.
        {"1001 bytes of 0xFF", PureBlock(Bytes(1001, 0xFF), {1000, 2000, 8, 0}),
         1001 * 8 * 2 * 2000, 0},
        {"1001 bytes of 0x0F", PureBlock(Bytes(1001, 0x0F), {1000, 2000, 8, 0}),
         1001 * 4 * 2 * 2000 + 1001 * 4 * 2 * 1000, 0},
        {"a pure tone", Bytes{0x12, 0xE8, 0x03, 0x2C, 0x01}, 300 * 1000, 0},
        {"a pulse list", PulseList({100, 200, 300}), 100 + 200 + 300, 0},
        // 9 bytes whole and 6 samples of the tenth.
        {"a direct recording", DirectRecording(79, 6, 10, 300), (9 * 8 + 6) * 79, 300},
        {"a pause", PauseBlock(1234), 0, 1234},
        {"a stop", PauseBlock(0), 0, 0},
        {"a CSW recording: its pause only", Recording(0x18, 250), 0, 250},
        {"a generalized block: its pause only", Recording(0x19, 260), 0, 260},
    };
    for (const TimeCase& c : kCases) {
        SCOPED_TRACE(c.what);
        TapeImageSummary summary = ReadBytes(TapeOf({c.block}));
        ASSERT_EQ(summary.verdict, TapeVerdict::Read);
        EXPECT_EQ(summary.pulseTStates, c.tStates);
        EXPECT_EQ(summary.pauseMs, c.pauseMs);
    }
}

TEST(TapeImageTime, BlocksAddUp)
{
    TapeImageSummary summary = ReadBytes(TapeOf({
        StandardBlock({0xFF, 0x01}, 2000), PauseBlock(1234), PulseList({100, 200, 300}),
    }));
    // The last 600 is the pulse list, 100 + 200 + 300; the pause block adds to the milliseconds
    // alone.
    EXPECT_EQ(summary.pulseTStates, 3223u * 2168 + 667 + 735 + 9 * 2 * 1710 + 7 * 2 * 855 + 600);
    EXPECT_EQ(summary.pauseMs, 2000u + 1234);
}

}  // namespace
