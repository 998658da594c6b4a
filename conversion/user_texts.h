#pragma once

// Every text the program shows the user, defined here once: a reword is one
// line. The resource scripts include this file too and see only the macros.

// The dialog's caption, the report's first line and the exe's description.
#define PROGRAM_TITLE \
    "Tovrin Utilities - VOC/CSW/WAV/IFF/AIFF to TZX/CDT Converter (CPC Version) GUI Version"
// The report head's credits and build lines follow the title.
#define PROGRAM_CREDITS "By the Tovrin Utilities authors, 2008-2026"

#ifndef RC_INVOKED

#include "runner/runner_notice.h"

// Notice captions.
inline constexpr char kErrorCaption[] = "Error";
inline constexpr char kInformationCaption[] = "Information";
inline constexpr char kStopCaption[] = "Stop";

// Refusals of Go's inputs, and of a picked name.
inline constexpr char kSourceMissing[] = "Source file missing";
inline constexpr char kDestinationMissing[] = "Destination file missing";
inline constexpr char kSourceTooLong[] = "Source path too long";
inline constexpr char kDestinationTooLong[] = "Destination path too long";
inline constexpr char kUnsupportedInSource[] = "Unsupported character in source path";
inline constexpr char kUnsupportedInDestination[] = "Unsupported character in destination path";
inline constexpr char kQuotationMarkInSource[] = "Quotation mark in source path";
inline constexpr char kQuotationMarkInDestination[] = "Quotation mark in destination path";
inline constexpr char kSameFile[] = "Source and destination are the same file";

// What a run left.
inline constexpr char kDone[] = "Done!";
inline constexpr char kNotWritten[] = "Destination file not written";
inline constexpr char kCrashedWritten[] = "Converter crashed; destination file may be incomplete";
inline constexpr char kCrashedNotWritten[] = "Converter crashed; destination file not written";
inline constexpr char kStopped[] = "Conversion stopped";
inline constexpr char kStoppedIncomplete[] = "Conversion stopped; destination file incomplete";
// The system had not ended the converter 5 s after the stop: the destination
// is dealt with as after any stop, but the converter may still be at work.
inline constexpr char kStoppedNotEnded[] = "Conversion stopped; the converter could not be ended";

// While the converter runs: Go's caption, and what Go and Quit ask.
inline constexpr char kStopButton[] = "&Stop";
inline constexpr char kStopQuestion[] = "Stop the conversion?";
inline constexpr char kStopAndQuitQuestion[] = "Stop the conversion and quit?";

// A queue of recordings. A '#' in a text stands for a count (CountedText).
// The question before it starts, when tape images it would write exist.
// One names the tape image before the text (a single run's question too);
// more are named a line each between the count and the question, the first
// few, then how many more.
inline constexpr char kReplaceCaption[] = "Replace";
inline constexpr char kOneImageExists[] = " already exists. Replace it?";
inline constexpr char kImagesExist[] = "# tape images already exist:";
inline constexpr char kAndMoreImages[] = "and # more";
inline constexpr char kReplaceThem[] = "Replace them?";
// What Go and Quit ask while it runs.
inline constexpr char kStopQueueQuestion[] = "Stop the conversions?";
inline constexpr char kStopQueueAndQuitQuestion[] = "Stop the conversions and quit?";
// A recording's result line when it did not run: the reason follows.
inline constexpr char kSkippedLine[] = "Skipped: ";
inline constexpr char kSameImageAsEarlier[] = "Same tape image as an earlier recording";
inline constexpr char kImageExistsKept[] = "Tape image already exists";
inline constexpr char kRecordingNotFound[] = "Recording not found";
// Not there at Go, there as its converter was to start: another program's.
inline constexpr char kImageAppearedAfterGo[] = "Tape image appeared after Go";
inline constexpr char kNotStarted[] = "Not started: conversions stopped";
// The report's last line, and the closing notices but "Done!".
inline constexpr char kQueueSummary[] =
    "Tape images: # written, # not written, # skipped, # stopped, # not started";
inline constexpr char kSomeImagesWritten[] = "# of # tape images written";
inline constexpr char kQueueStopped[] = "Conversions stopped: # of # tape images written";
// The list of recordings: its columns, and each row's state. A state that
// has a reason is followed by it, as the recording's notice would give it.
inline constexpr wchar_t kRecordingColumn[] = L"Recording";
inline constexpr wchar_t kStateColumn[] = L"State";
inline constexpr wchar_t kImageColumn[] = L"Tape image";
inline constexpr wchar_t kBlocksColumn[] = L"Blocks";
inline constexpr wchar_t kDataColumn[] = L"Data";
inline constexpr wchar_t kLengthColumn[] = L"Length";
inline constexpr wchar_t kChecksColumn[] = L"Checks";
inline constexpr char kStateWaiting[] = "waiting";
inline constexpr char kStateConverting[] = "converting";
inline constexpr char kStateWritten[] = "written";
// Written, but what the tape image holds is not a good tape: why follows.
inline constexpr char kStateWrittenBut[] = "written: ";
inline constexpr char kStateChecksBad[] = "checks bad";
inline constexpr char kStateNotWritten[] = "not written: ";
inline constexpr char kStateSkipped[] = "skipped: ";
inline constexpr char kStateStopped[] = "stopped";
inline constexpr char kStateNotStarted[] = "not started";
inline constexpr char kStateCrashed[] = "crashed: ";
// The list's context menu: the whole queue's report, in order, onto the
// clipboard (Ctrl+C in the list does the same).
inline constexpr wchar_t kCopyReport[] = L"&Copy report";
// The title bar while it runs: how many recordings have ended, then the title.
inline constexpr char kQueueTitle[] = "# of # - " PROGRAM_TITLE;

// The report's input lines, each followed by its value.
inline constexpr char kSourceLine[] = "Source : ";
inline constexpr char kDestinationLine[] = "Destination : ";
inline constexpr char kSwitchLine[] = "Switch : ";
inline constexpr char kTmpFileLine[] = "tmp file : ";

// A folder named with a destination on the command line, or a queue's
// recording that became one, which no converter takes.
inline constexpr char kSourceIsAFolder[] = "Source is a folder, not a file";

// Folders dropped or named that hold no recording: the first one's name
// follows, then, if there were more, how many others.
inline constexpr wchar_t kNoRecordingsIn[] = L"No recordings in ";
inline constexpr wchar_t kNorInOthers[] = L"\r\nnor in ";
inline constexpr wchar_t kOtherFolder[] = L" other folder";
inline constexpr wchar_t kOtherFolders[] = L" other folders";

// More files chosen at once than the source picker's list of names holds.
inline constexpr char kTooManyPicked[] = "Too many files chosen at once: drop their folder instead";

// The fields while two or more recordings are loaded, both read-only: the
// Source's count stands between the first two, the third tells the way back
// to one recording, and the Destination names where the tape images go. The log pane lists each recording and its tape image,
// joined by the arrow.
inline constexpr wchar_t kQueueLoaded[] = L"Queue of ";
inline constexpr wchar_t kQueueRecordings[] = L" recordings";
inline constexpr wchar_t kQueueWayBack[] = L" (... or drop a file to convert one)";
inline constexpr wchar_t kImagesBeside[] = L"Tape images beside each recording";
inline constexpr wchar_t kImagesInto[] = L"Tape images into ";
inline constexpr wchar_t kQueueArrow[] = L" -> ";
// What the folder picker the Destination's "..." opens then says above
// its tree.
inline constexpr wchar_t kImageFolderTitle[] = L"Folder for the tape images";

// The line behind the log pane's head at start when no varkelto.exe is
// where starting it will look; the program's own folder follows it.
inline constexpr wchar_t kConverterMissing[] = L"Converter varkelto.exe not found: put it in ";
// The line a report ends with when Go could not start varkelto.exe, the
// program's own folder following it too.
inline constexpr wchar_t kCantStartConverter[] = L"Can't start varkelto.exe: put it in ";

// What a tape image holds: the report's line, e.g. " Tape image: 14 blocks,
// 48213 bytes of data, 3:05, 2 of 38 checks bad (blocks 5, 9)", the list
// view's columns ("14", "48213", "3:05", "2 of 38 bad"), and why an image
// could not be read, its block number following.
inline constexpr char kTapeImageLine[] = " Tape image: ";
inline constexpr char kTapeOneBlock[] = " block";
inline constexpr char kTapeBlocks[] = " blocks";
inline constexpr char kTapeOneDataByte[] = " byte of data";
inline constexpr char kTapeDataBytes[] = " bytes of data";
inline constexpr char kTapeOneCheck[] = " check";
inline constexpr char kTapeChecks[] = " checks";
inline constexpr char kTapeGood[] = " good";
inline constexpr char kTapeBad[] = " bad";
inline constexpr char kTapeOf[] = " of ";
inline constexpr char kTapeUnchecked[] = "unchecked";
inline constexpr char kTapeBadBlock[] = " (block ";
inline constexpr char kTapeBadBlocks[] = " (blocks ";
inline constexpr char kTapeMoreBadBlocks[] = ", ...";
inline constexpr char kNotATapeImage[] = "not a tape image";
inline constexpr char kTapeCutShort[] = "cut short in block ";
inline constexpr char kTapeUnknownBlock[] = "unknown block in block ";
// A tape image written but not readable afterwards (held by another program).
inline constexpr char kTapeImageUnreadable[] = "could not be read";

// "Every loader": the Type list's row after the loaders; the notice after
// its tries, "Best: " followed by the winner's label, or that none gave a
// readable image; the mark behind the winner's row; why a try was skipped.
inline constexpr char kEveryLoaderLabel[] = "Every loader (try each, keep the best)";
inline constexpr char kBestLoader[] = "Best: ";
inline constexpr char kNoReadableImage[] = "No loader gave a readable tape image";
inline constexpr char kBestTryMark[] = " - best";
inline constexpr char kTryNameTooLong[] = "Name of this loader's tape image too long";
inline constexpr char kTryNamesTaken[] = "No free name for this loader's tape image";
// The best try's image could not take the tape image's name: its own follows.
inline constexpr char kBestNotPutInPlace[] = "Best tape image not put in place; it stays as ";
// A recording's state after "Every loader": the winner's label follows.
inline constexpr char kStateByLoader[] = " by ";

// The file pickers' description and pattern pairs; the literal's own zero
// ends the list. The source picker opens on every kind the converter reads.
inline constexpr wchar_t kSourceFilter[] =
    L"Fichiers audio\0*.voc;*.csw;*.wav;*.iff;*.aif;*.aiff\0"
    L"Fichier wave\0*.wav\0Tous les fichiers\0*.*\0";
inline constexpr wchar_t kDestinationFilter[] = L"Fichier CDT\0*.cdt\0Fichier TZX\0*.tzx\0";
// What the save dialog adds to a name typed without an extension, unless
// the type chosen in it has one of its own.
inline constexpr wchar_t kDestinationExtension[] = L"cdt";

// The runner's notices.
inline constexpr const char* RunnerFailureText(RunnerFailure failure)
{
    switch (failure) {
    case RunnerFailure::OutOfMemory:
        return "Out of memory";
    case RunnerFailure::PipeNotMade:
        return "Can't open pipe";
    case RunnerFailure::NotStarted:
        return "Can't start console app";
    case RunnerFailure::OutputNotRead:
        return "Can't read output of console app";
    }
    return "";
}

#endif
