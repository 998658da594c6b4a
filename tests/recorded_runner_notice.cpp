#include "recorded_runner_notice.h"

#include "runner/runner_notice.h"

std::vector<std::string>& RecordedRunnerNotices()
{
    static std::vector<std::string> notices;
    return notices;
}

void ShowRunnerNotice(const char* message)
{
    RecordedRunnerNotices().push_back(message);
}
