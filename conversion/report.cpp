#include "conversion/report.h"

#include "conversion/loader_table.h"
#include "conversion/program_title.h"

// __DATE__ follows SOURCE_DATE_EPOCH when it is set, so builds are reproducible.
static const char kReportHead[] =
    PROGRAM_TITLE
    "\r\n By the Tovrin Utilities authors, 2008-2026"
    "\r\n Build " __DATE__
    "\r\n \r\n ";

static_assert(sizeof kReportHead <= kReportHeadMax, "report head outgrew its bound");

// Program name, the longest switch, both paths at their longest and the quotes.
static_assert(kCommandLineSize > (sizeof "varkelto.exe " - 1) + kLongestSwitch + 2 + (kPathSize - 1) +
                                     3 + (kPathSize - 1) + 1,
              "the longest command line must fit");

const char* BuildReportHead()
{
    return kReportHead;
}

bool BuildCommandLine(const char* switchText, const char* source, const char* destination,
                      char (&commandLine)[kCommandLineSize])
{
    bool fits = CopyText(commandLine, "varkelto.exe ");
    fits &= AppendText(commandLine, switchText);
    fits &= AppendText(commandLine, " \"");
    fits &= AppendText(commandLine, source);
    fits &= AppendText(commandLine, "\" \"");
    fits &= AppendText(commandLine, destination);
    fits &= AppendText(commandLine, "\"");
    return fits;
}
