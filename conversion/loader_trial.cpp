#include "conversion/loader_trial.h"

#include <algorithm>

#include "conversion/request_platform.h"
#include "conversion/text_area.h"
#include "conversion/user_texts.h"

namespace {

// Names numbered past this are not looked for: a folder that full of one
// recording's tries has something wrong with it.
constexpr int kMostNumberedNames = 99;

bool Readable(const LoaderTry& loaderTry)
{
    return loaderTry.wroteImage && loaderTry.image.verdict == TapeVerdict::Read;
}

// Whether `one` ranks before `other`; the table's order decides the rest.
// Tries without an image have no figures to compare.
bool RanksBefore(const LoaderTry& one, const LoaderTry& other)
{
    if (Readable(one) != Readable(other))
        return Readable(one);
    if (one.wroteImage != other.wroteImage)
        return one.wroteImage;
    if (!one.wroteImage)
        return false;
    if (one.image.badChecks != other.image.badChecks)
        return one.image.badChecks < other.image.badChecks;
    return one.image.dataBytes > other.image.dataBytes;
}

// Where the extension starts: the last dot of the file's own name, behind
// the last separator or drive colon; the end where it has none. Characters,
// not bytes: in a double-byte code page the second byte of a character may
// be 0x5C.
std::size_t ExtensionStart(const std::string& path)
{
    std::size_t dot = path.size();
    for (std::size_t at = 0; at < path.size(); ++at) {
        char unit = path[at];
        if (IsLeadByte(unit) && at + 1 < path.size())
            ++at;
        else if (unit == '\\' || unit == '/' || unit == ':')
            dot = path.size();
        else if (unit == '.')
            dot = at;
    }
    return dot;
}

// What tells one try's image from another's: the switch without its slash.
std::string LoaderTag(int row)
{
    return row == 0 ? LoaderTable[0].label : LoaderTable[row].switchText + 1;
}

// The label as the Type list shows it, without the blanks one row pads with.
std::string TrimmedLabel(int row)
{
    std::string label = LoaderTable[row].label;
    std::size_t first = label.find_first_not_of(' ');
    std::size_t last = label.find_last_not_of(' ');
    return label.substr(first, last - first + 1);
}

}  // namespace

LoaderRanking RankLoaderTries(const LoaderTries& tries)
{
    LoaderRanking ranking;
    for (int row = 0; row < kLoaderCount; ++row)
        ranking.order.push_back(row);
    std::stable_sort(ranking.order.begin(), ranking.order.end(), [&tries](int one, int other) {
        return RanksBefore(tries[one], tries[other]);
    });
    if (Readable(tries[ranking.order.front()]))
        ranking.winner = ranking.order.front();
    return ranking;
}

TryImageName TryImageNameFor(const char* destination, int row)
{
    std::string path = destination;
    std::size_t extension = ExtensionStart(path);
    std::string stem = path.substr(0, extension) + " (" + LoaderTag(row) + ")";
    TryImageName name;
    for (int number = 1; number <= kMostNumberedNames; ++number) {
        std::string candidate =
            stem + (number == 1 ? "" : " " + std::to_string(number)) + path.substr(extension);
        if (candidate.size() > kPathSize - 1) {
            name.naming = TryNaming::TooLong;
            return name;
        }
        if (StampFile(candidate.c_str()).look == FileLook::Absent) {
            name.path = candidate;
            return name;
        }
    }
    name.naming = TryNaming::AllTaken;
    return name;
}

const char* TrySkippedReason(TryNaming naming)
{
    switch (naming) {
    case TryNaming::Named:
        break;
    case TryNaming::TooLong:
        return kTryNameTooLong;
    case TryNaming::AllTaken:
        return kTryNamesTaken;
    }
    return "";
}

std::string BestLoaderNotice(int winner)
{
    return winner == kNoWinner ? kNoReadableImage : kBestLoader + TrimmedLabel(winner);
}

std::string TryRowText(int row, bool isWinner)
{
    return TrimmedLabel(row) + (isWinner ? kBestTryMark : "");
}
