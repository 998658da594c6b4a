#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What a tape image (TZX revision 1.20, which CDT files are) holds, read in
// one pass over its bytes.
//
// ReadTapeImage takes the whole file as a byte range the caller owns (mapped
// or read; any size) and keeps no pointer into it. It reads the 10-byte
// header ("ZXTape!", 0x1A, major 1, any minor), then every block by its ID,
// with the body length the format gives that ID; the deprecated C64, emulation
// info and snapshot blocks are stepped over by their lengths. No length is
// trusted beyond the end of the range: a block whose body runs past it makes
// the image "cut short" at that block, and an ID the format does not define
// leaves the rest unreadable (there is no general length field to skip by).
// Blocks are counted from 1 in file order, every kind of block counting.
//
// Playing time is the sum of the pulses in T-states of a 3.5 MHz clock and of
// the pauses in ms: standard (0x10) and turbo (0x11) data with their pilot
// and sync, pure data (0x14), tones (0x12), pulse lists (0x13), direct
// recordings (0x15) and pauses (0x20). CSW (0x18) and generalized (0x19)
// blocks add their pauses only: their pulses are not summed. Loops, jumps
// and calls are not followed.
//
// Checks never guess a layout:
// - a 0x10 block of 2 bytes or more holds the Spectrum ROM layout (flag,
//   bytes, checksum; all of them XOR to 0): one check;
// - a 0x11 or 0x14 block of 1 + 258 * k + 4 bytes (k >= 1) ending in four
//   0xFF bytes holds the CPC firmware layout (sync byte, k segments of 256
//   bytes each followed by its CRC high byte first, the trailer): k checks,
//   one per segment, each good when the stored CRC is the complement of
//   CRC-16 (polynomial 0x1021, seed 0xFFFF) over the segment;
// - every other block is unchecked.

enum class TapeVerdict {
    Read,           // every block read to the end of the range
    NotATapeImage,  // no complete header of major revision 1
    CutShort,       // a block runs past the end: stoppedAtBlock
    UnknownBlock,   // an ID the format does not define: stoppedAtBlock
};

struct TapeImageSummary {
    TapeVerdict verdict = TapeVerdict::NotATapeImage;
    // The block that could not be read (1-based), for CutShort and
    // UnknownBlock; 0 otherwise. The figures below then cover only the
    // blocks before it, and the texts show none of them.
    std::size_t stoppedAtBlock = 0;
    std::size_t blocks = 0;
    // The data lengths of the data blocks 0x10, 0x11 and 0x14, summed.
    std::uint64_t dataBytes = 0;
    std::uint64_t pulseTStates = 0;  // at 3.5 MHz
    std::uint64_t pauseMs = 0;
    std::uint64_t checks = 0;
    std::uint64_t badChecks = 0;
    // Every block with a bad check, once each, in file order (1-based).
    std::vector<std::size_t> badBlocks;
};

TapeImageSummary ReadTapeImage(const unsigned char* bytes, std::size_t size);

// The playing time rounded to the nearest second, a half rounding up.
std::uint64_t TapeSeconds(const TapeImageSummary& summary);

// The report's line, with its leading space, e.g.
// " Tape image: 14 blocks, 48213 bytes of data, 3:05, 2 of 38 checks bad (blocks 5, 9)"
// (at most 10 block numbers, then "..."), or " Tape image: cut short in block 12".
std::string TapeImageLine(const TapeImageSummary& summary);

// The longest line TapeImageLine can give: every figure at its most digits,
// ten block numbers listed.
constexpr std::size_t kTapeImageLineMax = 512;

// The list view's columns: "14", "48213", "3:05" and "38 good", "2 of 38 bad"
// or "unchecked"; all four are empty for an image that could not be read,
// whose verdict TapeVerdictText gives ("not a tape image", "cut short in
// block 12"; empty for one that was read).
std::string TapeBlocksColumn(const TapeImageSummary& summary);
std::string TapeDataColumn(const TapeImageSummary& summary);
std::string TapeLengthColumn(const TapeImageSummary& summary);
std::string TapeChecksColumn(const TapeImageSummary& summary);
std::string TapeVerdictText(const TapeImageSummary& summary);
