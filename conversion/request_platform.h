#pragma once

// What the conversion request needs of the main window, the runner and the
// file system. The program implements these on the real dialog; the tests
// record them.

#include <cstddef>
#include <string>

#include "conversion/tape_image.h"
#include "runner/console_runner.h"

enum class NoticeKind {
    Failure,     // caption "Error", warning icon
    Completion,  // caption "Information", information icon: the run ended as asked
};

// A notice owned by the main dialog.
void ShowRequestNotice(const char* message, NoticeKind kind);

// Releases a run's output (QueuedRunEnd).
void ReleaseConverterOutput(char* output);

// What a name led to at one moment.
enum class FileLook {
    Absent,  // nothing: the look-up found no such file, or no such folder on the way
    File,    // a file, described by the stamp's other fields
    Other,   // something the look-up could not describe (a folder, a name that
             // failed otherwise): there may be a file of the user's, never to delete
};

// A file as it stands at one moment: last-write time and size in the
// platform's own units, and the file's identity, its volume's serial number
// and its 128-bit index on it in two halves (the high one is 0 but where ids
// do not fit in 64 bits, as on ReFS), and its creation time; all 0 but for a
// file.
struct FileStamp {
    FileLook look = FileLook::Absent;
    unsigned long long lastWrite = 0;
    unsigned long long size = 0;
    unsigned long long volume = 0;
    unsigned long long index = 0;
    unsigned long long indexHigh = 0;
    unsigned long long creation = 0;
};

// Some file systems (network shares, some NAS and WebDAV servers) give every
// file a volume serial number and index of 0: its identity tells nothing.
inline bool IdentityKnown(const FileStamp& stamp)
{
    return stamp.volume != 0 || stamp.index != 0 || stamp.indexHigh != 0;
}

// One file, as the file system tells files apart; a stamp whose identity is
// unknown matches none, itself neither.
inline bool SameIdentity(const FileStamp& one, const FileStamp& other)
{
    return IdentityKnown(one) && one.volume == other.volume && one.index == other.index &&
           one.indexHigh == other.indexHigh;
}

// The very file a stamp was taken of: file systems give a new file the index
// of one deleted just before (Wine does, 20 times in 20, and FAT derives it
// from the directory entry), but not its creation time. Where the creation
// time moves with every write (Wine reports the last write for it), it tells
// a file written on from one made anew no better than the index does, and
// would keep every stopped run's own image: the index alone decides there.
inline bool SameCreation(const FileStamp& one, const FileStamp& other)
{
    bool creationKept = one.creation != one.lastWrite || other.creation != other.lastWrite;
    return !creationKept || one.creation == other.creation;
}

inline bool SameFile(const FileStamp& one, const FileStamp& other)
{
    return SameIdentity(one, other) && SameCreation(one, other);
}

// Looks at `path` as the converter resolves it: a relative path from the
// current directory, which the converter inherits; a symbolic link to the
// file it leads to.
FileStamp StampFile(const char* path);

// Whether both names lead to one existing file, as the file system judges
// it: by volume and file identity, so that other spellings, short names and
// links count too; where either identity is unknown, by the final names the
// file system resolves them to. A name that leads to no file is no other's.
bool SameExistingFile(const char* source, const char* destination);

// Whether `value`, a byte, starts a two-byte character in the ANSI code page.
bool IsLeadByte(char value);

// What the tape image `path` leads to holds, read as the converter resolves
// the name (see StampFile); an empty file is not a tape image. False, and
// `summary` untouched, when it cannot be read at all: missing, a folder,
// held without sharing, or too large to map into the program's memory.
bool SummariseTapeImage(const char* path, TapeImageSummary& summary);

// Puts the file at `from` in place of `to`, replacing a file there, as one
// step where both are on one volume. False, and both left, if it failed.
bool PutFileInPlace(const char* from, const char* to);

// Whether the ANSI code page is UTF-8, whose characters IsLeadByte does not tell.
bool AnsiIsUtf8();

// Appends `length` bytes in the ANSI code page, whole characters, to `utf8`
// in UTF-8, each character as the system gives it to a Unicode window: the
// converter's output and the names it receives, for the reports.
void AppendAnsiAsUtf8(std::string& utf8, const char* ansi, std::size_t length);

// Deletes the file that `path` leads to, through links, if it is still the
// file `stamp` describes (SameFile): a link is never deleted in place of its
// target, a file put there since is left, one made anew at the name too
// where its creation time tells (where it does not, only a watch of the name
// does: RemoveRunsFile, conversion/run_verdict.h), and so is any file when
// an identity is unknown. False if nothing was deleted.
bool RemoveStampedFile(const char* path, const FileStamp& stamp);

// A watch of one name from WatchName until EndNameWatch, for as long as a
// run may delete the file it made there: whether the name has been removed
// or renamed away since. Only the name's history tells a file made anew
// there from the run's own where the file system gives the new file the
// index of the one deleted (Wine does, and FAT) and the creation time
// follows every write (Wine's): no stamp can.
constexpr int kNoWatch = -1;

// Starts watching `path`, as the converter resolves it, before anything
// there is stamped; returns at once, never waiting for other work.
int WatchName(const char* path);

// Whether the name has left since WatchName: removed or renamed away, or the
// watch could not be set up or lost track (too many changes at once, its
// folder gone), and so for kNoWatch too. Whatever stands at such a name may
// be another's.
bool NameLeftSince(int watch);

// The watch is over; its id may be given again.
void EndNameWatch(int watch);

// The user stopped the run to quit: the request cleans up after it and
// leaves without a notice.
bool QuittingAfterRun();
