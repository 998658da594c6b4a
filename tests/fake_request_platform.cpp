#include "fake_request_platform.h"

#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#include "conversion/utf8_text.h"
#include "conversion/whole_characters.h"

namespace {

FakeRequestPlatform fake;

// Code page 1252's characters at 0x80-0x9F; the rest of its upper half is
// Latin-1's. The five it leaves undefined come out as Windows gives them.
constexpr char32_t kWestern80To9F[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

unsigned char ByteAt(const char* text, std::size_t at)
{
    return static_cast<unsigned char>(text[at]);
}

// Of code page 932, the half-width katakana, the full-width small letters
// and the hiragana as it has them; any other character is its katakana
// middle dot.
char32_t Japanese(const char* character, std::size_t length)
{
    unsigned char first = ByteAt(character, 0);
    if (length == 1)
        return first >= 0xA1 && first <= 0xDF ? 0xFF61 + (first - 0xA1) : 0x30FB;
    unsigned char second = ByteAt(character, 1);
    if (first == 0x82 && second >= 0x81 && second <= 0x9A)
        return 0xFF41 + (second - 0x81);
    if (first == 0x82 && second >= 0x9F && second <= 0xF1)
        return 0x3041 + (second - 0x9F);
    return 0x30FB;
}

// A UTF-8 sequence whole, else U+FFFD for the bytes CharacterLength takes
// together.
bool IsWholeSequence(const char* character, std::size_t length)
{
    unsigned char lead = ByteAt(character, 0);
    std::size_t needed = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 1;
    return lead < 0x80 || (lead <= 0xF4 && lead >= 0xC2 && length == needed);
}

}  // namespace

FakeRequestPlatform& Fake()
{
    return fake;
}

void ResetFake()
{
    fake = FakeRequestPlatform();
}

void ShowRequestNotice(const char* message, NoticeKind kind)
{
    RequestEvent::Kind recorded =
        kind == NoticeKind::Failure ? RequestEvent::FailureNotice : RequestEvent::CompletionNotice;
    fake.events.push_back({recorded, message});
}

void ReleaseConverterOutput(char* output)
{
    fake.events.push_back({RequestEvent::Release, ""});
    --fake.outputsHeld;
    std::free(output);
}

FileStamp StampFile(const char* path)
{
    fake.events.push_back({RequestEvent::Stamp, path});
    if (fake.filesByName) {
        auto file = fake.files.find(path);
        return file == fake.files.end() ? FileStamp() : file->second;
    }
    return fake.converterRan ? fake.after : fake.before;
}

bool SameExistingFile(const char* source, const char* destination)
{
    if (fake.filesByName)
        return std::strcmp(source, destination) == 0 && fake.files.count(source) != 0;
    return fake.sameFile;
}

// Code page 932's lead bytes; 1252 has none.
bool IsLeadByte(char value)
{
    unsigned char byte = static_cast<unsigned char>(value);
    return fake.doubleByte && ((byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC));
}

bool AnsiIsUtf8()
{
    return fake.utf8;
}

void AppendAnsiAsUtf8(std::string& utf8, const char* ansi, std::size_t length)
{
    std::size_t at = 0;
    while (at < length) {
        std::size_t character = CharacterLength(ansi + at, length - at, fake.utf8);
        if (character == 0)
            character = length - at;
        unsigned char first = ByteAt(ansi, at);
        if (first < 0x80)
            utf8 += static_cast<char>(first);
        else if (fake.utf8 && IsWholeSequence(ansi + at, character))
            utf8.append(ansi + at, character);
        else if (fake.utf8)
            utf8 += "\xEF\xBF\xBD";
        else if (fake.doubleByte)
            utf8 += Utf8(std::wstring(1, static_cast<wchar_t>(Japanese(ansi + at, character))));
        else
            utf8 += Utf8(std::wstring(
                1, static_cast<wchar_t>(first < 0xA0 ? kWestern80To9F[first - 0x80] : first)));
        at += character;
    }
}

bool RemoveStampedFile(const char* path, const FileStamp& stamp)
{
    fake.events.push_back({RequestEvent::Remove, path});
    fake.removedStamp = stamp;
    if (fake.filesByName) {
        auto file = fake.files.find(path);
        if (file == fake.files.end() || !SameFile(file->second, stamp))
            return false;
        fake.files.erase(file);
        return true;
    }
    // The stamp's numbers alone: whether an identity of 0 tells anything is
    // the request's to judge.
    bool stamped = fake.after.look == FileLook::File && stamp.volume == fake.after.volume &&
                   stamp.index == fake.after.index && stamp.indexHigh == fake.after.indexHigh &&
                   SameCreation(stamp, fake.after);
    if (!fake.stampedFileThere || !stamped)
        return false;
    fake.after = FileStamp();
    return true;
}

bool SummariseTapeImage(const char* path, TapeImageSummary& summary)
{
    fake.events.push_back({RequestEvent::Summarise, path});
    auto image = fake.tapeImages.find(path);
    if (image == fake.tapeImages.end())
        return false;
    summary = image->second;
    return true;
}

bool PutFileInPlace(const char* from, const char* to)
{
    fake.events.push_back({RequestEvent::Put, std::string(from) + " -> " + to});
    auto file = fake.files.find(from);
    if (fake.putFails || file == fake.files.end())
        return false;
    fake.files[to] = file->second;
    fake.files.erase(file);
    auto image = fake.tapeImages.find(from);
    if (image != fake.tapeImages.end()) {
        fake.tapeImages[to] = image->second;
        fake.tapeImages.erase(image);
    }
    return true;
}

int WatchName(const char* path)
{
    fake.watches.push_back({path, true, false});
    return static_cast<int>(fake.watches.size()) - 1;
}

bool NameLeftSince(int watch)
{
    return watch == kNoWatch || fake.watches.at(watch).left;
}

void EndNameWatch(int watch)
{
    FakeRequestPlatform::NameWatch& ended = fake.watches.at(watch);
    EXPECT_TRUE(ended.open) << "the watch of " << ended.name << " ended twice";
    ended.open = false;
}

void NameLeaves(const std::string& name)
{
    for (FakeRequestPlatform::NameWatch& watch : fake.watches)
        if (watch.open && watch.name == name)
            watch.left = true;
}

bool Watched(const std::string& name)
{
    for (const FakeRequestPlatform::NameWatch& watch : fake.watches)
        if (watch.open && watch.name == name)
            return true;
    return false;
}

int OpenWatches()
{
    int open = 0;
    for (const FakeRequestPlatform::NameWatch& watch : fake.watches)
        open += watch.open;
    return open;
}

bool QuittingAfterRun()
{
    return fake.quitting;
}
