#include "conversion/user_texts.h"
#include "runner/runner_notice.h"

#include <cstdio>

// A bench runs unattended: a notice goes to standard error, not into a box
// that would wait for a click.
void ShowRunnerNotice(RunnerFailure failure)
{
    std::fprintf(stderr, "runner notice: %s\n", RunnerFailureText(failure));
}
