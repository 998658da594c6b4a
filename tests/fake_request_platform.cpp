#include "fake_request_platform.h"

#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

namespace {

FakeRequestPlatform fake;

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
