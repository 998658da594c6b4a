#include "conversion/report.h"

#include "conversion/user_texts.h"

// __DATE__ follows SOURCE_DATE_EPOCH when it is set, so builds are reproducible.
static const char kReportHead[] =
    PROGRAM_TITLE
    "\r\n " PROGRAM_CREDITS
    "\r\n Build " __DATE__
    "\r\n \r\n ";

static_assert(sizeof kReportHead <= kReportHeadMax, "report head outgrew its bound");

const char* BuildReportHead()
{
    return kReportHead;
}
