#include "runner/runner_notice.h"

#include <cstdio>

// A bench runs unattended: a notice goes to standard error, not into a box
// that would wait for a click.
void ShowRunnerNotice(const char* message)
{
    std::fprintf(stderr, "runner notice: %s\n", message);
}
