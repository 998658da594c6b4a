// A stop after which the system did not end the converter within its limit.
#include "conversion/queue_request.h"

#include <gtest/gtest.h>

#include <string>

#include "conversion/text_area.h"
#include "fake_queue_platform.h"
#include "fake_request_platform.h"
#include "row_name.h"

namespace {

PathField Exact(const char* text)
{
    PathField field = {"", AnsiForm::Exact};
    CopyText(field.text, text);
    return field;
}

struct NotEndedCase {
    const char* name;
    FileStamp before;
    bool removed;  // the run's own partial tape image goes, as after any stop
};

class ConverterNotEnded : public testing::TestWithParam<NotEndedCase> {
protected:
    void SetUp() override
    {
        ResetFake();
        ResetFakeQueue();
        Fake().stopped = true;
        Fake().notEnded = true;
        Fake().converterOutput = "half";
    }
};

bool Removed()
{
    for (const RequestEvent& event : Fake().events)
        if (event.kind == RequestEvent::Remove)
            return true;
    return false;
}

}  // namespace

TEST_P(ConverterNotEnded, SaysSoAndDealsWithTheDestinationAsAStop)
{
    const NotEndedCase& c = GetParam();
    Fake().before = c.before;
    AppState state;

    DriveSingleRun(state, Exact("in.wav"), Exact("out.cdt"), 0);

    const char* notice = "Conversion stopped; the converter could not be ended";
    EXPECT_EQ(Removed(), c.removed);
    EXPECT_EQ(Fake().events.back(), (RequestEvent{RequestEvent::FailureNotice, notice}));
    std::string report = RecordingReport(0);
    std::string line = std::string("half\r\n ") + notice;
    EXPECT_EQ(report.substr(report.size() - line.size()), line);
}

INSTANTIATE_TEST_SUITE_P(
    Stops, ConverterNotEnded,
    testing::Values(NotEndedCase{"MadeByTheRun", {}, true},
                    NotEndedCase{"OlderOneKept", {FileLook::File, 5, 10, 7, 42}, false}),
    RowName());

// Quit still quits: nothing is asked or told.
TEST(ConverterNotEndedToQuit, ShowsNoNotice)
{
    ResetFake();
    ResetFakeQueue();
    Fake().stopped = true;
    Fake().notEnded = true;
    Fake().quitting = true;
    AppState state;

    DriveSingleRun(state, Exact("in.wav"), Exact("out.cdt"), 0);

    for (const RequestEvent& event : Fake().events)
        EXPECT_NE(event.kind, RequestEvent::FailureNotice) << event.text;
}
