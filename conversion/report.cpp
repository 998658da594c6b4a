#include "conversion/report.h"

#include "conversion/program_title.h"

// __DATE__ follows SOURCE_DATE_EPOCH when it is set, so builds are reproducible.
static const char kReportHead[] =
    PROGRAM_TITLE
    "\r\n By the Tovrin Utilities authors, 2008-2026"
    "\r\n Build " __DATE__
    "\r\n \r\n ";

static_assert(sizeof kReportHead <= kReportHeadMax, "report head outgrew its bound");

const char* BuildReportHead()
{
    return kReportHead;
}
