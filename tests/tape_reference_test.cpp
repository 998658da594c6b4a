// Tape images that Debian's fuse-emulator-utils wrote, from recordings,
// snapshots and other images made here, read by our reader and listed by the
// same package's tzxlist: block count, data lengths, total time and the
// Spectrum checksums must agree. scripts/bootstrap installs the package: a
// missing tool fails the test.
#include "tape_bytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

const char* const kTools[] = {"tzxlist", "tape2wav", "audio2tape", "snap2tzx", "tapeconv"};

bool Succeeds(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

std::string OutputOf(const std::string& command)
{
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string output;
    char chunk[4096];
    std::size_t got;
    while (pipe && (got = std::fread(chunk, 1, sizeof chunk, pipe.get())) > 0)
        output.append(chunk, got);
    return output;
}

void WriteFile(const fs::path& path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

Bytes ReadFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// What tzxlist says of an image.
struct Listing {
    std::size_t blocks = 0;
    std::uint64_t dataBytes = 0;
    double seconds = -1;
    std::size_t checksums = 0;
    std::vector<std::size_t> failedBlocks;  // 1-based, as ours
};

// Its lines, per block: "--= Block #0 =--", "  Block type 0x10 (...)",
// "  Block length: 19 bytes" (0x10), "  Data length: 50 bytes (...)" (0x11,
// 0x14), "  Checksum: 0xe0 (PASS)"; at the end "Total tape duration: 0 min,
// 15.68 sec".
Listing ListedByTzxlist(const fs::path& image)
{
    Listing listing;
    std::istringstream lines(OutputOf("tzxlist '" + image.string() + "'"));
    unsigned type = 0;
    for (std::string line; std::getline(lines, line);) {
        unsigned number;
        double minutes, seconds;
        std::sscanf(line.c_str(), "  Block type 0x%x", &type);  // of the lines that follow
        if (line.rfind("--= Block #", 0) == 0)
            ++listing.blocks;
        else if (type == 0x10 && std::sscanf(line.c_str(), "  Block length: %u bytes", &number) == 1)
            listing.dataBytes += number;
        else if ((type == 0x11 || type == 0x14) &&
                 std::sscanf(line.c_str(), "  Data length: %u bytes", &number) == 1)
            listing.dataBytes += number;
        else if (line.rfind("  Checksum: ", 0) == 0) {
            ++listing.checksums;
            if (line.find("(FAIL)") != std::string::npos)
                listing.failedBlocks.push_back(listing.blocks);
        } else if (std::sscanf(line.c_str(), "Total tape duration: %lf min, %lf sec", &minutes, &seconds) == 2)
            listing.seconds = minutes * 60 + seconds;
    }
    return listing;
}

class TapeReference : public testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : kTools)
            ASSERT_TRUE(Succeeds(std::string("command -v ") + tool))
                << tool << " not found: scripts/bootstrap installs it (fuse-emulator-utils)";
        char name[] = "/tmp/tape_reference.XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = name;
    }
    void TearDown() override
    {
        if (!folder.empty())
            fs::remove_all(folder);
    }

    // Our reading of `image` against tzxlist's; `cpcChecks` and
    // `cpcBadBlocks` are those tzxlist does not list.
    void ExpectAgreement(const char* image, std::uint64_t cpcChecks = 0,
                         std::vector<std::size_t> cpcBadBlocks = {})
    {
        SCOPED_TRACE(image);
        Bytes bytes = ReadFile(folder / image);
        ASSERT_FALSE(bytes.empty());
        Listing listing = ListedByTzxlist(folder / image);
        TapeImageSummary ours = ReadTapeImage(bytes.data(), bytes.size());
        ASSERT_EQ(ours.verdict, TapeVerdict::Read);
        EXPECT_GT(listing.blocks, 0u);
        EXPECT_EQ(ours.blocks, listing.blocks);
        EXPECT_EQ(ours.dataBytes, listing.dataBytes);
        double seconds = ours.pulseTStates / 3.5e6 + ours.pauseMs / 1000.0;
        EXPECT_LE(std::fabs(seconds - listing.seconds), 0.1) << "ours " << seconds << " s";
        EXPECT_EQ(ours.checks, listing.checksums + cpcChecks);
        std::vector<std::size_t> bad = listing.failedBlocks;
        bad.insert(bad.end(), cpcBadBlocks.begin(), cpcBadBlocks.end());
        EXPECT_EQ(ours.badBlocks, bad);
    }

    std::string In(const char* name) const { return "'" + (folder / name).string() + "'"; }

    fs::path folder;
};

// A Spectrum header and data block, one with a wrong checksum, a turbo
// block and a tone none of the ROM's.
Bytes SpectrumImage()
{
    // Type 3 (bytes), a name of 10 characters, length, start, unused.
    Bytes header = RomBlock(0x00, {3, 'r', 'e', 'f', 'e', 'r', 'e', 'n', 'c', 'e', ' ',
                                   200, 0, 0, 0x80, 0, 0});
    Bytes data(200);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<unsigned char>(i * 11 + 3);
    Bytes spoilt = RomBlock(0xFF, data);
    spoilt[50] ^= 0x04;
    Bytes tone{0x12};
    PutLittle(tone, 1000, 2);
    PutLittle(tone, 2000, 2);
    return TapeOf({StandardBlock(header, 500), StandardBlock(RomBlock(0xFF, data), 1000),
                   StandardBlock(header, 500), StandardBlock(spoilt, 1000),
                   TurboBlock(data, {2000, 600, 700, 1000}, {800, 1600, 8, 800}), tone});
}

TEST_F(TapeReference, ImagesAudio2tapeWroteFromARecording)
{
    WriteFile(folder / "made.tzx", SpectrumImage());
    ASSERT_TRUE(Succeeds("tape2wav " + In("made.tzx") + " " + In("made.wav")));
    ASSERT_TRUE(Succeeds("audio2tape " + In("made.wav") + " " + In("plain.tzx")));
    ASSERT_TRUE(Succeeds("audio2tape -r " + In("made.wav") + " " + In("rom.tzx")));
    ASSERT_TRUE(Succeeds("audio2tape -k " + In("made.wav") + " " + In("kept.tzx")));
    ExpectAgreement("plain.tzx");
    ExpectAgreement("rom.tzx");
    ExpectAgreement("kept.tzx");
}

TEST_F(TapeReference, AnImageSnap2tzxWroteFromASnapshot)
{
    // A 48K snapshot: 27 bytes of registers (SP at 0xFF00, border 7), then
    // the 48 KiB from 0x4000.
    Bytes snapshot(27 + 48 * 1024);
    snapshot[23] = 0x00;
    snapshot[24] = 0xFF;
    snapshot[25] = 1;
    snapshot[26] = 7;
    for (std::size_t i = 27; i < 27 + 6144; ++i)
        snapshot[i] = static_cast<unsigned char>(i * 7);
    WriteFile(folder / "made.sna", snapshot);
    ASSERT_TRUE(Succeeds("snap2tzx -o " + In("snap.tzx") + " " + In("made.sna")));
    ExpectAgreement("snap.tzx");
}

TEST_F(TapeReference, ImagesTapeconvWroteFromATapAndACdt)
{
    // A TAP file: each block its length in two bytes, then its bytes.
    Bytes tap;
    Bytes data = RomBlock(0xFF, Bytes(1000, 0x3C));
    Bytes spoilt = data;
    spoilt[10] ^= 0x01;
    for (const Bytes& block : {RomBlock(0x00, Bytes(17, 0x20)), data, spoilt}) {
        PutLittle(tap, static_cast<std::uint32_t>(block.size()), 2);
        PutBytes(tap, block);
    }
    WriteFile(folder / "made.tap", tap);
    ASSERT_TRUE(Succeeds("tapeconv " + In("made.tap") + " " + In("tap.tzx")));
    ExpectAgreement("tap.tzx");

    // CPC records at the firmware's speed, the second spoilt in its segment 2.
    TurboLead cpcLead{2333, 1167, 1167, 4096};
    DataTimings cpcBits{1167, 2333, 8, 1000};
    Bytes record = CpcRecord(0x16, 3);
    record[1 + 258 + 9] ^= 0x01;
    WriteFile(folder / "made.cdt", TapeOf({TurboBlock(CpcRecord(0x2C, 1), cpcLead, cpcBits),
                                           TurboBlock(record, cpcLead, cpcBits)}));
    ASSERT_TRUE(Succeeds("tapeconv " + In("made.cdt") + " " + In("cdt.tzx")));
    ExpectAgreement("cdt.tzx", 1 + 3, {2});
}

}  // namespace
