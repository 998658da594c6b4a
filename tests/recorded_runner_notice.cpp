#include "recorded_runner_notice.h"

#include "conversion/user_texts.h"
#include "runner/runner_notice.h"

std::vector<std::string>& RecordedRunnerNotices()
{
    static std::vector<std::string> notices;
    return notices;
}

void ShowRunnerNotice(RunnerFailure failure)
{
    RecordedRunnerNotices().push_back(RunnerFailureText(failure));
}
