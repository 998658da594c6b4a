#pragma once

#include <array>
#include <string>
#include <vector>

#include "conversion/loader_table.h"
#include "conversion/tape_image.h"

// "Every loader": one recording converted once with each row of LoaderTable,
// "none" included, each try writing a tape image of its own beside the
// destination, and the best of them kept.

// The Type list's row after the loaders: not a loader, but all of them.
constexpr int kEveryLoaderRow = kLoaderCount;

// What one try left: no image (not written, or its name could not be made),
// or one and what it holds.
struct LoaderTry {
    bool wroteImage = false;
    TapeImageSummary image;
};

using LoaderTries = std::array<LoaderTry, kLoaderCount>;  // by LoaderTable row

constexpr int kNoWinner = -1;

struct LoaderRanking {
    std::vector<int> order;  // every LoaderTable row, the best try first
    int winner = kNoWinner;  // the first row, if its image is a readable tape image
};

// Ranks the tries: a readable tape image (verdict Read) first; then any
// other image before no image; then fewer bad checks; then more bytes of
// data; then the table's order.
LoaderRanking RankLoaderTries(const LoaderTries& tries);

// How a try's image name came out.
enum class TryNaming {
    Named,     // `path` holds a name nothing stands at yet
    TooLong,   // the name would need more than 259 bytes
    AllTaken,  // every numbered name up to the last one tried is taken
};

struct TryImageName {
    TryNaming naming = TryNaming::Named;
    std::string path;  // empty unless Named
};

// The temporary image of the try with `row`'s loader, beside `destination`
// (an ANSI path) and with its extension, by which the converter may choose
// what it writes: "game.cdt" gives "game (slock1).cdt", "game (none).cdt"
// for row 0, then "game (slock1) 2.cdt" and so on while a name is taken. A
// name is free when StampFile finds nothing there.
TryImageName TryImageNameFor(const char* destination, int row);

// Why a try was skipped, for a naming other than Named.
const char* TrySkippedReason(TryNaming naming);

// The notice after the tries: "Best: " and the winner's label, or that no
// loader gave a readable tape image.
std::string BestLoaderNotice(int winner);

// A try's row in the list of results: its loader's label, and the mark of
// the winner.
std::string TryRowText(int row, bool isWinner);
