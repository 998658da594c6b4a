#pragma once

#include "conversion/tape_image.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

// Tape images put together byte by byte, as the format lays them out.
using Bytes = std::vector<unsigned char>;

inline void PutLittle(Bytes& bytes, std::uint32_t value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes.push_back(static_cast<unsigned char>(value >> 8 * i));
}

inline void PutBytes(Bytes& bytes, const Bytes& more)
{
    bytes.insert(bytes.end(), more.begin(), more.end());
}

// "ZXTape!", 0x1A, revision 1.20.
inline Bytes TapeHeader()
{
    return {'Z', 'X', 'T', 'a', 'p', 'e', '!', 0x1A, 1, 20};
}

inline Bytes TapeOf(std::initializer_list<Bytes> blocks)
{
    Bytes image = TapeHeader();
    for (const Bytes& block : blocks)
        PutBytes(image, block);
    return image;
}

inline Bytes PauseBlock(std::uint32_t ms)
{
    Bytes block{0x20};
    PutLittle(block, ms, 2);
    return block;
}

inline Bytes StandardBlock(const Bytes& data, std::uint32_t pauseMs = 0)
{
    Bytes block{0x10};
    PutLittle(block, pauseMs, 2);
    PutLittle(block, static_cast<std::uint32_t>(data.size()), 2);
    PutBytes(block, data);
    return block;
}

struct DataTimings {
    std::uint32_t zero = 855;
    std::uint32_t one = 1710;
    std::uint32_t usedBits = 8;
    std::uint32_t pauseMs = 0;
};

inline Bytes PureBlock(const Bytes& data, DataTimings timings = {})
{
    Bytes block{0x14};
    PutLittle(block, timings.zero, 2);
    PutLittle(block, timings.one, 2);
    PutLittle(block, timings.usedBits, 1);
    PutLittle(block, timings.pauseMs, 2);
    PutLittle(block, static_cast<std::uint32_t>(data.size()), 3);
    PutBytes(block, data);
    return block;
}

struct TurboLead {
    std::uint32_t pilot = 2168;
    std::uint32_t sync1 = 667;
    std::uint32_t sync2 = 735;
    std::uint32_t pilotPulses = 3223;
};

inline Bytes TurboBlock(const Bytes& data, TurboLead lead = {}, DataTimings timings = {})
{
    Bytes block{0x11};
    PutLittle(block, lead.pilot, 2);
    PutLittle(block, lead.sync1, 2);
    PutLittle(block, lead.sync2, 2);
    PutLittle(block, timings.zero, 2);
    PutLittle(block, timings.one, 2);
    PutLittle(block, lead.pilotPulses, 2);
    PutLittle(block, timings.usedBits, 1);
    PutLittle(block, timings.pauseMs, 2);
    PutLittle(block, static_cast<std::uint32_t>(data.size()), 3);
    PutBytes(block, data);
    return block;
}

// CRC-16 as the CPC firmware's rule gives it, a bit at a time: polynomial
// 0x1021, seed 0xFFFF, each byte's most significant bit first.
inline unsigned CrcByTheRule(const unsigned char* bytes, std::size_t size)
{
    unsigned crc = 0xFFFF;
    for (std::size_t i = 0; i < size; ++i) {
        for (int bit = 7; bit >= 0; --bit) {
            bool in = (bytes[i] >> bit & 1) != 0;
            bool out = (crc & 0x8000) != 0;
            crc = crc << 1 & 0xFFFF;
            if (in != out)
                crc ^= 0x1021;
        }
    }
    return crc;
}

enum class CrcStored { AsTheFirmware, LowByteFirst, NotComplemented };

// A CPC firmware record: sync byte, `segments` of 256 bytes each with its CRC,
// four 0xFF bytes.
inline Bytes CpcRecord(unsigned char sync, int segments, CrcStored stored = CrcStored::AsTheFirmware)
{
    Bytes record{sync};
    for (int s = 0; s < segments; ++s) {
        Bytes segment(256);
        for (std::size_t i = 0; i < segment.size(); ++i)
            segment[i] = static_cast<unsigned char>(i * 7 + s * 13 + 1);
        unsigned crc = CrcByTheRule(segment.data(), segment.size());
        if (stored != CrcStored::NotComplemented)
            crc = ~crc & 0xFFFF;
        PutBytes(record, segment);
        if (stored == CrcStored::LowByteFirst)
            PutLittle(record, crc, 2);
        else
            PutBytes(record, {static_cast<unsigned char>(crc >> 8), static_cast<unsigned char>(crc)});
    }
    record.insert(record.end(), {0xFF, 0xFF, 0xFF, 0xFF});
    return record;
}

// A flag, the bytes, and the XOR of all of them: the Spectrum ROM's layout.
inline Bytes RomBlock(unsigned char flag, const Bytes& bytes)
{
    Bytes data{flag};
    PutBytes(data, bytes);
    unsigned char parity = 0;
    for (unsigned char b : data)
        parity ^= b;
    data.push_back(parity);
    return data;
}

// Each read from a heap buffer of exactly the image's size, so that
// AddressSanitizer sees any read past its end.
inline TapeImageSummary ReadBytes(const Bytes& image)
{
    Bytes copy(image);
    return ReadTapeImage(copy.data(), copy.size());
}
