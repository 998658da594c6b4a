/*
 * Turns a finished TapeImageSummary into display text, either one report line or separate list
 * columns and a verdict. The verdict decides first: figures appear only for an image read to its
 * end, otherwise the line carries the verdict text and the columns stay empty. The functions keep
 * no state, so they can be called in any order. Line and column word the checks separately, so a
 * change to one may be needed in the other.
 */
#include "conversion/tape_image.h"

#include "conversion/user_texts.h"

namespace {

// kTapeImageLineMax assumes ten numbers, so raising this means checking that bound again.
constexpr std::size_t kBadBlocksListed = 10;

bool WasRead(const TapeImageSummary& summary) { return summary.verdict == TapeVerdict::Read; }

std::string Count(std::uint64_t count, const char* one, const char* many)
{
    return std::to_string(count) + (count == 1 ? one : many);
}

// " (blocks 5, 9)": the first ten, then "...".
std::string BadBlocksText(const std::vector<std::size_t>& blocks)
{
    // Goes by blocks, not checks: three bad checks in one block still give " (block 5)".
    std::string text = blocks.size() == 1 ? kTapeBadBlock : kTapeBadBlocks;
    for (std::size_t i = 0; i < blocks.size() && i < kBadBlocksListed; ++i)
        text += (i == 0 ? "" : ", ") + std::to_string(blocks[i]);
    if (blocks.size() > kBadBlocksListed)
        text += kTapeMoreBadBlocks;
    return text + ")";
}

std::string ChecksText(const TapeImageSummary& summary)
{
    // Must come first: with no checks badChecks is 0 too, and the next test would report "0 checks
    // good".
    if (summary.checks == 0)
        return kTapeUnchecked;
    if (summary.badChecks == 0)
        return Count(summary.checks, kTapeOneCheck, kTapeChecks) + kTapeGood;
    return std::to_string(summary.badChecks) + kTapeOf +
           Count(summary.checks, kTapeOneCheck, kTapeChecks) + kTapeBad +
           BadBlocksText(summary.badBlocks);
}

}  // namespace

std::string TapeImageLine(const TapeImageSummary& summary)
{
    if (!WasRead(summary))
        return kTapeImageLine + TapeVerdictText(summary);
    return kTapeImageLine + Count(summary.blocks, kTapeOneBlock, kTapeBlocks) + ", " +
           Count(summary.dataBytes, kTapeOneDataByte, kTapeDataBytes) + ", " +
           TapeLengthColumn(summary) + ", " +
           ChecksText(summary);
}

std::string TapeBlocksColumn(const TapeImageSummary& summary)
{
    // A bare header counts as read and shows "0", unlike the empty text.
    return WasRead(summary) ? std::to_string(summary.blocks) : "";
}

std::string TapeDataColumn(const TapeImageSummary& summary)
{
    return WasRead(summary) ? std::to_string(summary.dataBytes) : "";
}

// Minutes and seconds, the minutes going past 59: "75:03".
std::string TapeLengthColumn(const TapeImageSummary& summary)
{
    if (!WasRead(summary))
        return "";
    std::uint64_t seconds = TapeSeconds(summary);
    // 185 seconds give 3 and 5, padded to "3:05".
    return std::to_string(seconds / 60) + (seconds % 60 < 10 ? ":0" : ":") +
           std::to_string(seconds % 60);
}

std::string TapeChecksColumn(const TapeImageSummary& summary)
{
    if (!WasRead(summary))
        return "";
    if (summary.checks == 0)
        return kTapeUnchecked;
    if (summary.badChecks == 0)
        return std::to_string(summary.checks) + kTapeGood;
    return std::to_string(summary.badChecks) + kTapeOf + std::to_string(summary.checks) + kTapeBad;
}

std::string TapeVerdictText(const TapeImageSummary& summary)
{
    switch (summary.verdict) {
    case TapeVerdict::Read:
        return "";
    case TapeVerdict::NotATapeImage:
        return kNotATapeImage;
    case TapeVerdict::CutShort:
        return kTapeCutShort + std::to_string(summary.stoppedAtBlock);
    case TapeVerdict::UnknownBlock:
        return kTapeUnknownBlock + std::to_string(summary.stoppedAtBlock);
    }
    // Reached only by a value outside the four verdicts.
    return "";
}
