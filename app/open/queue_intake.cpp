/*
 * Turns names given at once into the list a queue is made from, in two steps that ask the file
 * system nothing themselves. RecordingsNamed flattens files and folder contents into one list,
 * repeats included. OrderedWithoutTwins sorts names that come paired with their file identities
 * and drops the repeats. The steps share no state: each works on its arguments alone.
 */
#include "app/open/queue_intake.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace {

wchar_t LowerAscii(wchar_t c)
{
    return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

bool EndsWithNoCase(const std::wstring& name, const wchar_t* ending)
{
    std::wstring tail(ending);
    if (name.size() < tail.size())
        return false;
    // The size check above keeps the start of the comparison inside the name. Only the name's side
    // is lowered, so `ending` must be in lower case: "A.VOC" matches ".voc".
    return std::equal(tail.begin(), tail.end(), name.end() - static_cast<long>(tail.size()),
                      [](wchar_t a, wchar_t b) { return a == LowerAscii(b); });
}

bool Knows(const std::vector<std::wstring>& kept, const std::wstring& name, const NameOrder& order)
{
    return std::any_of(kept.begin(), kept.end(), [&](const std::wstring& other) {
        return order.sameButCase(other.c_str(), name.c_str());
    });
}

}  // namespace

bool IsRecordingName(const std::wstring& name)
{
    for (const wchar_t* extension : {L".voc", L".csw", L".wav", L".iff", L".aif", L".aiff"})
        if (EndsWithNoCase(name, extension))
            return true;
    return false;
}

NamedRecordings RecordingsNamed(const std::vector<GivenName>& given)
{
    NamedRecordings named;
    for (const GivenName& name : given) {
        if (!name.isFolder) {
            named.recordings.push_back(name.fullName);
            continue;
        }
        // An unchanged size after the loop means this folder added nothing, whether it was empty
        // or held only other files.
        std::size_t before = named.recordings.size();
        for (const std::wstring& file : name.folderFiles)
            if (IsRecordingName(file))
                named.recordings.push_back(file);
        if (named.recordings.size() == before)
            named.foldersWithout.push_back(name.fullName);
    }
    return named;
}

std::vector<std::wstring> OrderedWithoutTwins(std::vector<Candidate> candidates,
                                              const NameOrder& order)
{
    // Sorting comes before the search for twins, so the spelling that stays is the first in order;
    // names that compare equal keep the order they were given in.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&](const Candidate& a, const Candidate& b) {
                         return order.compare(a.name.c_str(), b.name.c_str()) < 0;
                     });

    std::vector<std::wstring> kept;
    using Identity = std::tuple<unsigned long long, unsigned long long, unsigned long long>;
    std::vector<Identity> filesKept;
    std::vector<std::wstring> unknownKept;  // names the file system could not identify
    for (Candidate& candidate : candidates) {
        const FileStamp& identity = candidate.identity;
        if (IdentityKnown(identity)) {
            Identity file{identity.volume, identity.index, identity.indexHigh};
            if (std::find(filesKept.begin(), filesKept.end(), file) != filesKept.end())
                continue;
            filesKept.push_back(file);
        } else {
            if (Knows(unknownKept, candidate.name, order))
                continue;
            unknownKept.push_back(candidate.name);
        }
        // The name is moved out last: the comparison and the copy in unknownKept above still
        // needed it.
        kept.push_back(std::move(candidate.name));
    }
    return kept;
}
