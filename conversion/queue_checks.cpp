// The checks at Go: each recording as a single run checks its fields and
// more, the one question about tape images that exist, and each tape image
// looked at again before it may be replaced (conversion/queue_checks.h).

#include "conversion/queue_checks.h"

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "conversion/counted_text.h"
#include "conversion/queue_platform.h"
#include "conversion/request_platform.h"
#include "conversion/user_texts.h"

namespace {

// A tape image's folder by its key, each folder as spelled looked at once,
// then its own name, case aside.
std::wstring ImageKey(std::unordered_map<std::wstring, std::wstring>& folderKeys,
                      const std::wstring& image)
{
    std::size_t nameStart = image.find_last_of(L"\\/") + 1;
    std::wstring folder = image.substr(0, nameStart);
    auto known = folderKeys.find(folder);
    if (known == folderKeys.end())
        known = folderKeys.emplace(folder, FolderKey(folder)).first;
    return known->second + L'\\' + FoldedName(image.substr(nameStart));
}

// What a single run's checks leave to the converter to find: a recording
// deleted or renamed since it was loaded, or replaced by a folder.
const char* SourceProblem(const Recording& recording)
{
    switch (StampFile(recording.source.text).look) {
    case FileLook::Absent:
        return kRecordingNotFound;
    case FileLook::Other:
        return NamesAFolder(recording.source.text) ? kSourceIsAFolder : nullptr;
    case FileLook::File:
        break;
    }
    return nullptr;
}

// The question names the first few tape images, then says how many more.
constexpr int kImagesNamed = 5;

std::string ReplaceQuestion(int existing)
{
    std::vector<const char*> names;
    for (const Recording& recording : queue.recordings)
        if (recording.outcome == Outcome::Waiting && recording.run.before.look != FileLook::Absent)
            names.push_back(recording.destination.text);
    if (existing == 1)
        return std::string(names.front()) + kOneImageExists;
    std::string question = CountedText(kImagesExist, {existing});
    for (int i = 0; i < existing && i < kImagesNamed; ++i)
        question += std::string("\n") + names[i];
    if (existing > kImagesNamed)
        question += "\n" + CountedText(kAndMoreImages, {existing - kImagesNamed});
    return question + "\n" + kReplaceThem;
}

}  // namespace

void CheckRecordings()
{
    std::unordered_set<std::wstring> images;
    std::unordered_map<std::wstring, std::wstring> folderKeys;
    for (Recording& recording : queue.recordings) {
        recording.source = ConverterName(recording.sourceName);
        recording.destination = ConverterName(recording.imageName);
        recording.switchText = queue.switchText;
        AppendInputLines(recording, queue.switchText);
        const char* problem = FindInputProblem(recording.source, recording.destination).notice;
        if (!problem)
            problem = SourceProblem(recording);
        if (problem)
            Skip(recording, problem);
        else if (!images.insert(ImageKey(folderKeys, recording.imageName)).second)
            Skip(recording, kSameImageAsEarlier);
    }
}

// Only a file there is watched, and stamped again once the watch stands, so
// that nothing leaves the name unseen between the two: a queue of new tape
// images costs no watch at Go.
void LookAtGo(Recording& recording)
{
    recording.run.before = StampFile(recording.destination.text);
    if (recording.run.before.look != FileLook::File)
        return;
    int watch = WatchName(recording.destination.text);
    recording.run.before = StampFile(recording.destination.text);
    if (recording.run.before.look == FileLook::File && !NameLeftSince(watch))
        recording.run.watch = watch;
    else if (watch != kNoWatch)
        EndNameWatch(watch);
}

bool AskAboutExistingImages()
{
    int existing = 0;
    for (Recording& recording : queue.recordings) {
        if (recording.outcome != Outcome::Waiting)
            continue;
        LookAtGo(recording);
        if (recording.run.before.look != FileLook::Absent)
            ++existing;
    }
    if (existing == 0)
        return true;
    switch (AskToReplace(ReplaceQuestion(existing).c_str())) {
    case ReplaceAnswer::Yes:
        return true;
    case ReplaceAnswer::Cancel:
        for (Recording& recording : queue.recordings)
            EndRun(recording.run);
        return false;
    case ReplaceAnswer::No:
        break;
    }
    for (Recording& recording : queue.recordings)
        if (recording.outcome == Outcome::Waiting && recording.run.before.look != FileLook::Absent) {
            EndRun(recording.run);
            Skip(recording, kImageExistsKept, Outcome::Kept);
        }
    return true;
}

bool StillAsAtGo(const Recording& recording)
{
    const FileStamp& atGo = recording.run.before;
    FileStamp now = StampFile(recording.destination.text);
    // The file agreed to has gone since Go: whatever stands there now came
    // after, though it took the old one's index.
    if (recording.run.watch != kNoWatch && NameLeftSince(recording.run.watch))
        return now.look == FileLook::Absent;
    bool asAtGo = now.look == FileLook::Absent || atGo.look == FileLook::Other;
    if (atGo.look == FileLook::File && now.look == FileLook::File)
        asAtGo = IdentityKnown(atGo) ? SameFile(atGo, now)
                                     : now.creation == atGo.creation &&
                                           now.lastWrite == atGo.lastWrite && now.size == atGo.size;
    return asAtGo;
}

bool MayReplaceDestination(const AppState& state, const PathField& destination)
{
    if (state.replaceAgreed || StampFile(destination.text).look == FileLook::Absent)
        return true;
    std::string question = std::string(destination.text) + kOneImageExists;
    return UserAgreesToReplace(question.c_str());
}
