// What the user sees when the converter misbehaves or the fields hold odd
// input, and that the program is fine for the next conversion afterwards;
// then a long run of conversions in one process, which must not grow.

#include <windows.h>

#include <psapi.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>

#include "app/window/resource.h"
#include "conversion/report.h"
#include "child_processes.h"
#include "converter_signal.h"
#include "handle_count.h"
#include "window/main_window_fixture.h"

namespace {

const char kKilledRunReady[] = "window-test-ready";

struct FaultCase {
    const char* name;
    int row;
    const char* switchText;
    std::string source;
    std::string destination;
    std::string printed;        // what the report shows of the converter
    bool written;               // the destination, by the converter
    bool killMidRun = false;    // end the converter from outside once it is ready
    bool crashed = false;       // an unhandled exception ends it
};

// Whatever went before, the program must answer and a plain conversion must
// come out whole.
class AfterAFault : public MainWindow {
protected:
    void ExpectNextConversionCorrect()
    {
        Fill("C:\\tapes\\next.wav", "next.cdt");
        ASSERT_TRUE(SelectComboRow(Item(IDC_TYPE), 18));
        EXPECT_TRUE(SameText(RunToDone(), DoneReport("/slock1", "C:\\tapes\\next.wav", "next.cdt", "",
                                                 Echo({"/slock1", "C:\\tapes\\next.wav", "next.cdt"}))));
    }
};

class ConverterFault : public AfterAFault, public testing::WithParamInterface<FaultCase> {};

void PrintTo(const FaultCase& row, std::ostream* out)
{
    *out << row.name;
}

}  // namespace

TEST_P(ConverterFault, ReportShowsWhatTheConverterSaidAndTheNextRunIsFine)
{
    const FaultCase& c = GetParam();
    Fill(c.source, c.destination);
    ASSERT_TRUE(SelectComboRow(Item(IDC_TYPE), c.row));

    ConverterSignal ready(kKilledRunReady);
    std::thread killer;
    if (c.killMidRun)
        killer = std::thread(EndChildrenWhenReady, ready.event, program.processId, "varkelto.exe");
    std::string shown = c.crashed ? RunToCrashed(c.written) : Run(c.written);
    if (killer.joinable())
        killer.join();

    std::string report = c.written ? DoneReport(c.switchText, c.source, c.destination, "", c.printed)
                                   : Report(c.switchText, c.source, c.destination, "", c.printed);
    EXPECT_TRUE(SameText(shown, report));
    ExpectFields(c.source, c.destination);
    ExpectNextConversionCorrect();
}

INSTANTIATE_TEST_SUITE_P(
    Converter, ConverterFault,
    testing::Values(
        FaultCase{"CrashesAfterPrinting", 3, "/cassys", "--text=half a tape --crash", "out.cdt", "half a tape",
                  false, false, true},
        FaultCase{"ExitsWithAnErrorCode", 4, "/standard", "--text=bad block 7\r\n --exit=2", "out.cdt",
                  "bad block 7\r\n", false},
        FaultCase{"KilledFromOutside", 0, "", "--text=started --signal=" + SignalName(kKilledRunReady) + " --sleep=20000",
                  "--text=never shown", "started", false, true},
        FaultCase{"PrintsTenMebibytesPastTheCapture", 7, "/sldata", "--print=10485760", "out.cdt",
                  FixturePattern(409600), true},
        // The output ends only when the converter's own child has closed it too.
        FaultCase{"LeavesAChildHoldingTheOutput", 0, "", "--text=parent --spawn=1000", "out.cdt",
                  "parentgrandchild-done", true},
        FaultCase{"WritesOnlyErrorOutput", 0, "", "--stderr=Fatal error: couldn't open in.wav", "out.cdt",
                  "Fatal error: couldn't open in.wav", true}),
    RowName());

namespace {

struct InputCase {
    const char* name;
    std::string source;
    std::string destination;
    const char* notice;  // the refusal, or nullptr: the input goes to the converter as typed
    bool written = true; // the destination, by the converter, when it ran
};

void PrintTo(const InputCase& row, std::ostream* out)
{
    *out << row.name;
}

class OddInput : public AfterAFault, public testing::WithParamInterface<InputCase> {};

}  // namespace

TEST_P(OddInput, IsRefusedOrReachesTheConverterAsTypedAndTheNextRunIsFine)
{
    const InputCase& c = GetParam();
    Fill(c.source, c.destination);
    ASSERT_TRUE(SelectComboRow(Item(IDC_TYPE), 14));

    if (c.notice) {
        std::optional<Notice> refusal = Go();
        ASSERT_TRUE(refusal) << "no notice";
        EXPECT_EQ(SeenOf(*refusal), (Seen{"Error", c.notice, NoticeIcon::Warning, dialog}));
        EXPECT_TRUE(DismissNotice(*refusal));
        EXPECT_TRUE(SameText(Text(Item(IDC_LOG)), BuildReportHead()));
    } else {
        std::string printed = Echo({"/spec", c.source, c.destination});
        EXPECT_TRUE(SameText(Run(c.written),
                             c.written ? DoneReport("/spec", c.source, c.destination, "", printed)
                                       : Report("/spec", c.source, c.destination, "", printed)));
    }
    ExpectFields(c.source, c.destination);
    ExpectNextConversionCorrect();
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, OddInput,
    testing::Values(
        // A name of blanks alone names no file.
        InputCase{"BlanksOnly", "   ", " ", nullptr, false},
        InputCase{"LeadingAndTrailingBlanks", "  C:\\tapes\\game.wav ", " game.cdt  ", nullptr},
        InputCase{"PathOf259Characters", PathOfLength(259, 's'), "out.cdt", nullptr},
        InputCase{"PathOf260Characters", "in.wav", PathOfLength(260, 'd'), "Destination path too long"},
        InputCase{"QuotationMark", "C:\\tapes\\\"game\".wav", "out.cdt", "Quotation mark in source path"},
        // Windows-1252: U with diaeresis, e acute, one half, euro sign.
        InputCase{"AnsiAbove127", "C:\\tapes\\\xDC" "ber \xE9t\xE9 \xBD.wav", "\x80 t\xE9l\xE9.cdt", nullptr},
        // No variable is expanded: the folder "%TEMP%" does not exist.
        InputCase{"NotAPath", "hello, converter: * ? < > |", "%TEMP%\\out.cdt", nullptr, false},
        InputCase{"DestinationFolderMissing", "C:\\tapes\\game.wav", "C:\\no such folder\\deeper\\game.cdt",
                  nullptr, false}),
    RowName());

namespace {

// Wine reports no private bytes (0), so the committed pagefile-backed memory
// stands for them, with the working set beside it.
struct Footprint {
    int handles;
    SIZE_T committed;
    SIZE_T workingSet;
};

Footprint FootprintOf(const Program& program)
{
    PROCESS_MEMORY_COUNTERS memory = {};
    memory.cb = sizeof memory;
    GetProcessMemoryInfo(program.process, &memory, sizeof memory);
    return {CountProcessHandles(program.processId), memory.PagefileUsage, memory.WorkingSetSize};
}

}  // namespace

TEST_F(MainWindow, TwoHundredConversionsInOneProcessDoNotGrow)
{
    Fill("--print=4096", "out.cdt");
    std::string expected = DoneReport("", "--print=4096", "out.cdt", "", FixturePattern(4096));
    // Each run after the first replaces the last one's tape image, asked.
    RunToDone();
    auto convert = [&](int count) {
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(SameText(RunToDoneReplacing("out.cdt"), expected)) << "conversion " << i;
    };
    // The first runs load and allocate what the process keeps for good.
    convert(19);
    Footprint warm = FootprintOf(program);
    convert(180);
    Footprint after = FootprintOf(program);

    std::printf("soak: handles %d -> %d, committed %lu -> %lu KiB, working set %lu -> %lu KiB\n",
                warm.handles, after.handles, static_cast<unsigned long>(warm.committed / 1024),
                static_cast<unsigned long>(after.committed / 1024),
                static_cast<unsigned long>(warm.workingSet / 1024),
                static_cast<unsigned long>(after.workingSet / 1024));
    ASSERT_GT(warm.handles, 0) << "the handle table cannot be read";
    // A leak of one handle or one capture area per run would show 180 times over.
    EXPECT_LE(after.handles, warm.handles + 10);
    ASSERT_GT(warm.committed, 0u) << "the process's memory cannot be read";
    EXPECT_LT(after.committed, warm.committed + 2 * 1024 * 1024);
    EXPECT_LT(after.workingSet, warm.workingSet + 2 * 1024 * 1024);
}
