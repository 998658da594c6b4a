// Reading a tape image of 100 MB: the file's bytes read into memory and
// ReadTapeImage over them, against reading the same bytes alone, and the
// file mapped as the program reads it. The image is what a box of CPC tapes
// makes: data records of 8 segments with their header records, some
// Spectrum blocks, pauses and texts, so that most of its bytes are checked.
#include <windows.h>

#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

#include "app/files/tape_image_file_win32.h"
#include "bench/bench_timing.h"
#include "conversion/tape_image.h"

namespace {

constexpr std::size_t kImageBytes = 100000000;
constexpr int kRuns = 7;

using Bytes = std::vector<unsigned char>;

void PutLittle(Bytes& bytes, std::uint32_t value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes.push_back(static_cast<unsigned char>(value >> 8 * i));
}

// The CRCs are left as they come: a bad check costs the reader what a good
// one does.
void PutCpcRecord(Bytes& image, unsigned char sync, int segments, std::uint32_t seed)
{
    std::size_t size = 1 + 258 * segments + 4;
    image.insert(image.end(), {0x11, 0x1D, 0x09, 0x8F, 0x04, 0x8F, 0x04, 0x8F, 0x04, 0x1D, 0x09,
                               0x00, 0x10, 8, 0xE8, 0x03});
    PutLittle(image, static_cast<std::uint32_t>(size), 3);
    image.push_back(sync);
    for (std::size_t i = 0; i < size - 5; ++i) {
        seed = seed * 1103515245u + 12345u;
        image.push_back(static_cast<unsigned char>(seed >> 16));
    }
    image.insert(image.end(), {0xFF, 0xFF, 0xFF, 0xFF});
}

void PutSpectrumBlock(Bytes& image, std::size_t size, std::uint32_t seed)
{
    image.insert(image.end(), {0x10, 0xE8, 0x03});
    PutLittle(image, static_cast<std::uint32_t>(size), 2);
    for (std::size_t i = 0; i < size; ++i) {
        seed = seed * 1103515245u + 12345u;
        image.push_back(static_cast<unsigned char>(seed >> 16));
    }
}

Bytes MakeImage()
{
    Bytes image{'Z', 'X', 'T', 'a', 'p', 'e', '!', 0x1A, 1, 20};
    image.reserve(kImageBytes + 70000);
    for (std::uint32_t file = 0; image.size() < kImageBytes; ++file) {
        const char text[] = "\x30\x0A" "A program.";
        image.insert(image.end(), text, text + sizeof text - 1);
        PutCpcRecord(image, 0x2C, 1, file);
        for (int record = 0; record < 16; ++record)
            PutCpcRecord(image, 0x16, 8, file * 31 + record);
        PutSpectrumBlock(image, 19, file);
        PutSpectrumBlock(image, 6912, file + 1);
        image.insert(image.end(), {0x20, 0xD0, 0x07});
    }
    return image;
}

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "tape bench: %s (error %lu)\n", what, GetLastError());
    ExitProcess(1);
}

std::string ImagePath()
{
    char folder[MAX_PATH];
    if (GetTempPathA(MAX_PATH, folder) == 0)
        Fail("no temporary folder");
    return std::string(folder) + "tape_bench_" + std::to_string(GetCurrentProcessId()) + ".cdt";
}

void WriteImage(const std::string& path, const Bytes& image)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        Fail("can't write the image");
    DWORD written = 0;
    BOOL wrote = WriteFile(file, image.data(), static_cast<DWORD>(image.size()), &written, nullptr);
    CloseHandle(file);
    if (!wrote || written != image.size())
        Fail("can't write the image");
}

// The whole file into `bytes`, which holds it.
void ReadWhole(const std::string& path, unsigned char* bytes, std::size_t size)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        Fail("can't open the image");
    DWORD read = 0;
    BOOL wasRead = ReadFile(file, bytes, static_cast<DWORD>(size), &read, nullptr);
    CloseHandle(file);
    if (!wasRead || read != size)
        Fail("can't read the image");
}

// Into memory of its own, given back after.
double ReadIntoNewMemory(const std::string& path, std::size_t size, TapeImageSummary* summary)
{
    double start = NowMs();
    void* bytes = VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (!bytes)
        Fail("out of memory");
    ReadWhole(path, static_cast<unsigned char*>(bytes), size);
    if (summary)
        *summary = ReadTapeImage(static_cast<unsigned char*>(bytes), size);
    VirtualFree(bytes, 0, MEM_RELEASE);
    return NowMs() - start;
}

}  // namespace

int main()
{
    std::size_t size;
    std::string path = ImagePath();
    {
        Bytes image = MakeImage();
        size = image.size();
        WriteImage(path, image);
    }
    ReadIntoNewMemory(path, size, nullptr);  // into the cache, as after any first read

    std::vector<double> bytesOnly;
    std::vector<double> withReader;
    std::vector<double> bytesAgain;
    std::vector<double> readerAlone;
    std::vector<double> mapped;
    TapeImageSummary summary;
    Bytes held(size);
    for (int run = 0; run < kRuns; ++run) {
        bytesOnly.push_back(ReadIntoNewMemory(path, size, nullptr));
        withReader.push_back(ReadIntoNewMemory(path, size, &summary));
        double start = NowMs();
        ReadWhole(path, held.data(), size);
        bytesAgain.push_back(NowMs() - start);
        start = NowMs();
        summary = ReadTapeImage(held.data(), size);
        readerAlone.push_back(NowMs() - start);
        start = NowMs();
        if (!SummariseTapeImage(path.c_str(), summary))
            Fail("can't map the image");
        mapped.push_back(NowMs() - start);
    }
    DeleteFileA(path.c_str());
    if (summary.verdict != TapeVerdict::Read)
        Fail("the image did not read");

    std::printf("Reading a tape image of %zu bytes, %zu blocks, %llu checks, from the cache\n"
                "into new memory, given back after (median of %d runs)\n",
                size, summary.blocks, static_cast<unsigned long long>(summary.checks), kRuns);
    std::printf("  into memory already in use: the bytes %.0f ms, the reader over them %.0f ms\n",
                Median(bytesAgain), Median(readerAlone));
    std::printf("  mapped, by the program's SummariseTapeImage: %.0f ms\n", Median(mapped));
    std::printf("reading a 100 MB file's bytes once: %.0f ms\n", Median(bytesOnly));
    std::printf("reading a 100 MB tape image: %.0f ms\n", Median(withReader));
    return 0;
}
