// What the closing notice says of a run: an empty destination is no tape
// image, a crash is named as one whether or not the destination was written,
// and exit codes that are not the system's crash codes are not read.

#include <windows.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "window/main_window_fixture.h"

namespace {

enum class Closing { Done, NotWritten, CrashedAfterWriting, CrashedNotWritten };

struct OutcomeCase {
    const char* name;
    const char* actions;    // for the fixture converter, in the Source field
    bool olderDestination;  // out.cdt is there before the run
    const char* printed;
    Closing closing;
};

void PrintTo(const OutcomeCase& row, std::ostream* out)
{
    *out << row.name;
}

class RunOutcome : public MainWindow, public testing::WithParamInterface<OutcomeCase> {
protected:
    Seen Expected(Closing closing) const
    {
        switch (closing) {
        case Closing::Done:
            return DoneNotice();
        case Closing::NotWritten:
            return NotWrittenNotice();
        case Closing::CrashedAfterWriting:
            return CrashedNotice(true);
        case Closing::CrashedNotWritten:
            return CrashedNotice(false);
        }
        return DoneNotice();
    }
};

}  // namespace

TEST_P(RunOutcome, ClosingNoticeSaysWhatTheRunLeft)
{
    const OutcomeCase& c = GetParam();
    if (c.olderDestination)
        ExistingFile("out.cdt");
    Fill(c.actions, "out.cdt");

    if (c.olderDestination)
        GoAnswering("out.cdt");
    else
        Click(Item(IDC_GO));
    bool wroteImage = c.closing == Closing::Done || c.closing == Closing::CrashedAfterWriting;
    std::string report = wroteImage ? DoneReport("", c.actions, "out.cdt", "", c.printed)
                                    : Report("", c.actions, "out.cdt", "", c.printed);
    EXPECT_TRUE(SameText(ClosesWith(Expected(c.closing)), report));
    // Nothing is deleted, whatever the run left.
    if (c.olderDestination) {
        EXPECT_NE(GetFileAttributesA((folder + "\\out.cdt").c_str()), INVALID_FILE_ATTRIBUTES);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, RunOutcome,
    testing::Values(
        OutcomeCase{"EmptiesAnOlderDestination", "--text=Error: no pulses found --empty --no-tape", true,
                    "Error: no pulses found", Closing::NotWritten},
        OutcomeCase{"CreatesAnEmptyDestination", "--text=Error: no pulses found --empty --no-tape", false,
                    "Error: no pulses found", Closing::NotWritten},
        OutcomeCase{"WritesThenCrashes", "--tape --text=half --crash", true, "half",
                    Closing::CrashedAfterWriting},
        OutcomeCase{"WritesThenOverflowsTheStack", "--tape --overflow", false, "",
                    Closing::CrashedAfterWriting},
        OutcomeCase{"CrashesBeforeWriting", "--text=half --crash", true, "half",
                    Closing::CrashedNotWritten},
        OutcomeCase{"EmptiesThenCrashes", "--empty --crash", true, "", Closing::CrashedNotWritten},
        // 0xFFFFFFFF, 1 and 255 are no crash codes: old converters return such codes after good runs.
        OutcomeCase{"WritesThenReturnsMinusOne", "--tape --exit=-1", false, "", Closing::Done},
        OutcomeCase{"WritesThenReturnsOne", "--tape --exit=1", false, "", Closing::Done},
        OutcomeCase{"WritesThenReturns255", "--tape --exit=255", true, "", Closing::Done}),
    RowName());

namespace {

struct RealCrashCase {
    const char* name;
    const char* actions;  // with --unhandled: no handler of the fixture's own
    const char* printed;  // before the crash; a debugger may add its own lines
    bool written;
};

void PrintTo(const RealCrashCase& row, std::ostream* out)
{
    *out << row.name;
}

class RealCrash : public MainWindow, public testing::WithParamInterface<RealCrashCase> {};

}  // namespace

// The converter crashes as a converter does, with nothing of its own to
// catch it: the run ends at once, as a crash. Under Wine its debugger writes
// a backtrace into the output behind what the converter printed. Under Wine
// 8 a stack overflow that meets no handler ends the process with exit code 0
// (Wine's own dispatch runs out of stack), so it cannot be told from a
// success here: the row with the fixture's handler above stands for it.
TEST_P(RealCrash, EndsAtOnceAsACrash)
{
    const RealCrashCase& c = GetParam();
    ExistingFile("out.cdt");
    Fill(c.actions, "out.cdt");

    GoAnswering("out.cdt");
    std::string log = ClosesWith(CrashedNotice(c.written));
    std::string before = Report("", c.actions, "out.cdt", "", c.printed);
    EXPECT_TRUE(SameText(log.substr(0, before.size()), before));
}

INSTANTIATE_TEST_SUITE_P(
    Runs, RealCrash,
    testing::Values(
        RealCrashCase{"AccessViolationAfterWriting", "--tape --text=half --unhandled --crash",
                      "half", true},
        RealCrashCase{"AccessViolationBeforeWriting", "--text=half --unhandled --crash", "half",
                      false},
        RealCrashCase{"BreakpointAfterWriting", "--tape --unhandled --break", "", true},
        RealCrashCase{"BreakpointBeforeWriting", "--unhandled --break", "", false},
        RealCrashCase{"UncaughtCppExceptionAfterWriting",
                      "--tape --text=half --unhandled --raise=E06D7363", "half", true},
        RealCrashCase{"UncaughtCppExceptionBeforeWriting", "--unhandled --raise=E06D7363", "",
                      false}),
    RowName());

namespace {

class SymbolicLinkDestination : public MainWindow {
protected:
    void TearDown() override
    {
        EXPECT_TRUE(RemoveSymbolicLink(folder, "link.cdt"));
        MainWindow::TearDown();
    }
};

// The size of a file, or -1 when it cannot be opened.
long long SizeOf(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
        return -1;
    return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

}  // namespace

// The stamp is of the file written through the link, not of the link.
TEST_F(SymbolicLinkDestination, WrittenThroughIsDone)
{
    std::string tape = ExistingFile("tape.cdt");
    ASSERT_TRUE(MakeSymbolicLink(folder, "tape.cdt", "link.cdt"));
    Fill("--text=Converted 3 blocks", "link.cdt");

    EXPECT_TRUE(SameText(RunToDoneReplacing("link.cdt"), DoneReport("", "--text=Converted 3 blocks", "link.cdt", "",
                                             "Converted 3 blocks")));
    EXPECT_EQ(SizeOf(tape), 10) << "the tape image did not go through the link";
}

namespace {

struct WrittenImageCase {
    const char* name;
    const char* kind;  // the fixture's --image
    const char* line;  // the report's last line
};

void PrintTo(const WrittenImageCase& row, std::ostream* out)
{
    *out << row.name;
}

class WrittenImage : public MainWindow, public testing::WithParamInterface<WrittenImageCase> {};

}  // namespace

// Whatever the image holds, the converter wrote it: "Done!", and the report
// ends with what the image holds, below the converter's output.
TEST_P(WrittenImage, EndsTheReportWithWhatTheImageHolds)
{
    std::string actions = std::string("--image=") + GetParam().kind + " --text=converted";
    Fill(actions, "out.cdt");

    // Its own image's line, not the fixture's usual one.
    std::string report = Report("", actions, "out.cdt", "", "converted") + "\r\n" + GetParam().line;
    EXPECT_TRUE(SameText(RunToDone(), report));
}

INSTANTIATE_TEST_SUITE_P(
    Images, WrittenImage,
    testing::Values(
        WrittenImageCase{"CpcRecord", "cpc=2",
                         " Tape image: 1 block, 521 bytes of data, 0:05, 2 checks good"},
        WrittenImageCase{"CpcRecordWithABadCrc", "cpc-bad=2",
                         " Tape image: 1 block, 521 bytes of data, 0:05, 1 of 2 checks bad (block 1)"},
        WrittenImageCase{"SpectrumBlock", "spectrum",
                         " Tape image: 1 block, 19 bytes of data, 0:06, 1 check good"},
        WrittenImageCase{"CutShort", "cut", " Tape image: cut short in block 1"},
        WrittenImageCase{"Junk", "junk", " Tape image: not a tape image"}),
    RowName());
