#include "conversion/tape_image.h"

#include <cstring>
#include <utility>

namespace {

constexpr unsigned char kSignature[] = {'Z', 'X', 'T', 'a', 'p', 'e', '!', 0x1A};
constexpr std::size_t kHeaderSize = sizeof kSignature + 2;  // then major and minor
constexpr unsigned char kMajorRevision = 1;

// Where a block's body ends: `fixed` bytes, then `unit` bytes for each of the
// count in the `width`-byte field at `at` (no such field when `width` is 0).
struct BodyLayout {
    bool known;
    std::size_t fixed;
    std::size_t at;
    std::size_t width;
    std::uint32_t unit;
};

constexpr BodyLayout Fixed(std::size_t fixed) { return {true, fixed, 0, 0, 0}; }
constexpr BodyLayout Counted(std::size_t fixed, std::size_t at, std::size_t width,
                             std::uint32_t unit = 1)
{
    return {true, fixed, at, width, unit};
}

BodyLayout LayoutOf(unsigned char id)
{
    switch (id) {
    case 0x10: return Counted(0x04, 2, 2);     // standard speed data
    case 0x11: return Counted(0x12, 0x0F, 3);  // turbo speed data
    case 0x12: return Fixed(4);                // pure tone
    case 0x13: return Counted(1, 0, 1, 2);     // pulse sequence
    case 0x14: return Counted(0x0A, 7, 3);     // pure data
    case 0x15: return Counted(0x08, 5, 3);     // direct recording
    case 0x16:                                 // C64 ROM data, deprecated
    case 0x17: return Counted(4, 0, 4);        // C64 turbo data, deprecated
    case 0x18: return Counted(4, 0, 4);        // CSW recording
    case 0x19: return Counted(4, 0, 4);        // generalized data
    case 0x20: return Fixed(2);                // pause or stop the tape
    case 0x21: return Counted(1, 0, 1);        // group start
    case 0x22: return Fixed(0);                // group end
    case 0x23: return Fixed(2);                // jump to block
    case 0x24: return Fixed(2);                // loop start
    case 0x25: return Fixed(0);                // loop end
    case 0x26: return Counted(2, 0, 2, 2);     // call sequence
    case 0x27: return Fixed(0);                // return from sequence
    case 0x28: return Counted(2, 0, 2);        // select block
    case 0x2A: return Counted(4, 0, 4);        // stop the tape if in 48K mode
    case 0x2B: return Counted(4, 0, 4);        // set signal level
    case 0x30: return Counted(1, 0, 1);        // text description
    case 0x31: return Counted(2, 1, 1);        // message
    case 0x32: return Counted(2, 0, 2);        // archive info
    case 0x33: return Counted(1, 0, 1, 3);     // hardware type
    case 0x34: return Fixed(8);                // emulation info, deprecated
    case 0x35: return Counted(0x0E, 10, 4);    // custom info
    case 0x40: return Counted(4, 1, 3);        // snapshot, deprecated
    case 0x5A: return Fixed(9);                // glue of files joined
    }
    return {false, 0, 0, 0, 0};
}

std::uint32_t Little(const unsigned char* at, std::size_t width)
{
    std::uint32_t value = 0;
    for (std::size_t i = width; i-- > 0;)
        value = value << 8 | at[i];
    return value;
}

std::uint32_t Word(const unsigned char* at) { return Little(at, 2); }
std::uint32_t Triple(const unsigned char* at) { return Little(at, 3); }

std::uint32_t Load32(const unsigned char* at)
{
    std::uint32_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

std::uint32_t OnesInWord(std::uint32_t word)
{
    word = word - (word >> 1 & 0x55555555u);
    word = (word & 0x33333333u) + (word >> 2 & 0x33333333u);
    word = (word + (word >> 4)) & 0x0F0F0F0Fu;
    return word * 0x01010101u >> 24;
}

// Four bytes at a time, each byte's count of ones kept in its own byte of a
// sum that 31 words cannot overflow (31 * 8 < 256), added up once per 31.
std::uint64_t OnesIn(const unsigned char* bytes, std::size_t size)
{
    std::uint64_t ones = 0;
    std::size_t i = 0;
    while (i + 4 <= size) {
        std::uint32_t byteSums = 0;
        for (int n = 0; n < 31 && i + 4 <= size; ++n, i += 4) {
            std::uint32_t word = Load32(bytes + i);
            word = word - (word >> 1 & 0x55555555u);
            word = (word & 0x33333333u) + (word >> 2 & 0x33333333u);
            byteSums += (word + (word >> 4)) & 0x0F0F0F0Fu;
        }
        std::uint32_t pairSums = (byteSums & 0x00FF00FFu) + (byteSums >> 8 & 0x00FF00FFu);
        ones += (pairSums & 0xFFFF) + (pairSums >> 16);
    }
    for (; i < size; ++i)
        ones += OnesInWord(bytes[i]);
    return ones;
}

bool XorsToZero(const unsigned char* bytes, std::size_t size)
{
    std::uint32_t word = 0;
    std::size_t i = 0;
    for (; i + 4 <= size; i += 4)
        word ^= Load32(bytes + i);
    for (; i < size; ++i)
        word ^= bytes[i];
    return (word ^ word >> 8 ^ word >> 16 ^ word >> 24) % 256 == 0;
}

// The pulses of `size` data bytes, most significant bit first, each bit two
// pulses of `zero` or `one` T-states; of the last byte only its first
// `usedBits`.
std::uint64_t DataBitTStates(const unsigned char* data, std::size_t size, unsigned usedBits,
                             std::uint32_t zero, std::uint32_t one)
{
    if (size == 0)
        return 0;
    unsigned lastBits = usedBits < 8 ? usedBits : 8;
    unsigned lastMask = 0xFF00u >> lastBits & 0xFF;
    std::uint64_t ones = OnesIn(data, size - 1) + OnesInWord(data[size - 1] & lastMask);
    std::uint64_t bits = std::uint64_t(size - 1) * 8 + lastBits;
    return 2 * (ones * one + (bits - ones) * zero);
}

// entry[k][v]: the CRC, from zero, of byte v followed by k zero bytes; eight
// bytes then take eight lookups that do not wait on each other.
struct CrcTables {
    std::uint16_t entry[8][256];
};

CrcTables MakeCrcTables()
{
    CrcTables tables{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        unsigned crc = byte << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 0x8000 ? crc << 1 ^ 0x1021 : crc << 1;
        tables.entry[0][byte] = static_cast<std::uint16_t>(crc);
    }
    for (int k = 1; k < 8; ++k)
        for (unsigned byte = 0; byte < 256; ++byte) {
            unsigned before = tables.entry[k - 1][byte];
            unsigned after = before << 8 ^ tables.entry[0][before >> 8];
            tables.entry[k][byte] = static_cast<std::uint16_t>(after);
        }
    return tables;
}

// Made as the program starts rather than at build time: 4 KiB less in the
// exe for a few microseconds once.
const CrcTables kCrcTables = MakeCrcTables();

// CRC-16, polynomial 0x1021, seed 0xFFFF, most significant bit first, over
// a multiple of 8 bytes.
unsigned Crc16(const unsigned char* bytes, std::size_t size)
{
    const auto& t = kCrcTables.entry;
    unsigned crc = 0xFFFF;
    for (std::size_t i = 0; i < size; i += 8) {
        const unsigned char* b = bytes + i;
        crc = t[7][b[0] ^ crc >> 8] ^ t[6][b[1] ^ (crc & 0xFF)] ^ t[5][b[2]] ^ t[4][b[3]] ^
              t[3][b[4]] ^ t[2][b[5]] ^ t[1][b[6]] ^ t[0][b[7]];
    }
    return crc;
}

constexpr std::size_t kCpcSegment = 256;
constexpr std::size_t kCpcSegmentWithCrc = kCpcSegment + 2;
constexpr std::size_t kCpcTrailer = 4;

void NoteChecks(TapeImageSummary& summary, std::size_t block, std::uint64_t checks,
                std::uint64_t bad)
{
    summary.checks += checks;
    summary.badChecks += bad;
    if (bad != 0)
        summary.badBlocks.push_back(block);
}

void CheckSpectrumRom(TapeImageSummary& summary, std::size_t block, const unsigned char* data,
                      std::size_t size)
{
    if (size >= 2)
        NoteChecks(summary, block, 1, XorsToZero(data, size) ? 0 : 1);
}

void CheckCpcRecord(TapeImageSummary& summary, std::size_t block, const unsigned char* data,
                    std::size_t size)
{
    if (size < 1 + kCpcSegmentWithCrc + kCpcTrailer ||
        (size - 1 - kCpcTrailer) % kCpcSegmentWithCrc != 0 ||
        Load32(data + size - kCpcTrailer) != 0xFFFFFFFFu)
        return;
    std::size_t segments = (size - 1 - kCpcTrailer) / kCpcSegmentWithCrc;
    std::uint64_t bad = 0;
    for (std::size_t i = 0; i < segments; ++i) {
        const unsigned char* segment = data + 1 + i * kCpcSegmentWithCrc;
        unsigned stored = unsigned(segment[kCpcSegment]) << 8 | segment[kCpcSegment + 1];
        if (stored != (~Crc16(segment, kCpcSegment) & 0xFFFF))
            ++bad;
    }
    NoteChecks(summary, block, segments, bad);
}

constexpr std::uint32_t kRomPilot = 2168;
constexpr std::uint32_t kRomHeaderPilots = 8063;
constexpr std::uint32_t kRomDataPilots = 3223;
constexpr std::uint32_t kRomSyncs = 667 + 735;
constexpr std::uint32_t kRomZero = 855;
constexpr std::uint32_t kRomOne = 1710;

void AddStandardData(TapeImageSummary& summary, std::size_t block, const unsigned char* body)
{
    std::size_t size = Word(body + 2);
    const unsigned char* data = body + 4;
    // An empty block has no flag to say it is data: the header's pilot.
    std::uint32_t pilots = size != 0 && data[0] >= 128 ? kRomDataPilots : kRomHeaderPilots;
    summary.dataBytes += size;
    summary.pulseTStates += std::uint64_t(pilots) * kRomPilot + kRomSyncs +
                            DataBitTStates(data, size, 8, kRomZero, kRomOne);
    summary.pauseMs += Word(body);
    CheckSpectrumRom(summary, block, data, size);
}

void AddTurboData(TapeImageSummary& summary, std::size_t block, const unsigned char* body)
{
    std::size_t size = Triple(body + 0x0F);
    const unsigned char* data = body + 0x12;
    summary.dataBytes += size;
    summary.pulseTStates += std::uint64_t(Word(body + 10)) * Word(body) + Word(body + 2) +
                            Word(body + 4) +
                            DataBitTStates(data, size, body[12], Word(body + 6), Word(body + 8));
    summary.pauseMs += Word(body + 13);
    CheckCpcRecord(summary, block, data, size);
}

void AddPureData(TapeImageSummary& summary, std::size_t block, const unsigned char* body)
{
    std::size_t size = Triple(body + 7);
    const unsigned char* data = body + 0x0A;
    summary.dataBytes += size;
    summary.pulseTStates += DataBitTStates(data, size, body[4], Word(body), Word(body + 2));
    summary.pauseMs += Word(body + 5);
    CheckCpcRecord(summary, block, data, size);
}

void AddDirectRecording(TapeImageSummary& summary, const unsigned char* body)
{
    std::uint64_t size = Triple(body + 5);
    unsigned lastBits = body[4] < 8 ? body[4] : 8;
    std::uint64_t samples = size == 0 ? 0 : (size - 1) * 8 + lastBits;
    summary.pulseTStates += samples * Word(body);
    summary.pauseMs += Word(body + 2);
}

void AddPulses(TapeImageSummary& summary, const unsigned char* body)
{
    std::size_t count = body[0];
    for (std::size_t i = 0; i < count; ++i)
        summary.pulseTStates += Word(body + 1 + 2 * i);
}

// A CSW or generalized block's pause comes first in what its length counts;
// its pulses are not summed.
void AddPauseOfRecording(TapeImageSummary& summary, const unsigned char* body)
{
    if (Little(body, 4) >= 2)
        summary.pauseMs += Word(body + 4);
}

// What a complete block adds; its body is known to hold all its length gives.
void AddBlock(TapeImageSummary& summary, std::size_t block, unsigned char id,
              const unsigned char* body)
{
    switch (id) {
    case 0x10: AddStandardData(summary, block, body); break;
    case 0x11: AddTurboData(summary, block, body); break;
    case 0x12: summary.pulseTStates += std::uint64_t(Word(body)) * Word(body + 2); break;
    case 0x13: AddPulses(summary, body); break;
    case 0x14: AddPureData(summary, block, body); break;
    case 0x15: AddDirectRecording(summary, body); break;
    case 0x18:
    case 0x19: AddPauseOfRecording(summary, body); break;
    case 0x20: summary.pauseMs += Word(body); break;
    }
}

TapeImageSummary Stopped(TapeImageSummary summary, TapeVerdict verdict, std::size_t block)
{
    summary.verdict = verdict;
    summary.stoppedAtBlock = block;
    return summary;
}

}  // namespace

TapeImageSummary ReadTapeImage(const unsigned char* bytes, std::size_t size)
{
    TapeImageSummary summary;
    if (size < kHeaderSize || std::memcmp(bytes, kSignature, sizeof kSignature) != 0 ||
        bytes[sizeof kSignature] != kMajorRevision)
        return summary;
    for (std::size_t at = kHeaderSize; at < size;) {
        std::size_t block = summary.blocks + 1;
        BodyLayout layout = LayoutOf(bytes[at]);
        if (!layout.known)
            return Stopped(std::move(summary), TapeVerdict::UnknownBlock, block);
        const unsigned char* body = bytes + at + 1;
        std::size_t left = size - at - 1;
        if (left < layout.fixed)
            return Stopped(std::move(summary), TapeVerdict::CutShort, block);
        std::uint64_t length =
            layout.fixed + std::uint64_t(layout.unit) * Little(body + layout.at, layout.width);
        if (length > left)
            return Stopped(std::move(summary), TapeVerdict::CutShort, block);
        AddBlock(summary, block, bytes[at], body);
        summary.blocks = block;
        at += 1 + static_cast<std::size_t>(length);
    }
    summary.verdict = TapeVerdict::Read;
    return summary;
}

std::uint64_t TapeSeconds(const TapeImageSummary& summary)
{
    constexpr std::uint64_t kClock = 3500000;
    std::uint64_t tStates = summary.pulseTStates + summary.pauseMs * (kClock / 1000);
    return (tStates + kClock / 2) / kClock;
}
