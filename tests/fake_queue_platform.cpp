#include "fake_queue_platform.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwctype>

#include "conversion/queue_request.h"
#include "conversion/user_texts.h"
#include "fake_request_platform.h"

namespace {

FakeQueuePlatform queue;

// The names the queue's tests give, written in the 7-bit code page: anything
// else is a character it lacks.
std::string Narrow(const std::wstring& name)
{
    std::string text;
    for (wchar_t c : name)
        text += c < 0x80 ? static_cast<char>(c) : '?';
    return text;
}

FakeRun RunOf(int entry)
{
    auto found = queue.runs.find(entry);
    return found == queue.runs.end() ? FakeRun() : found->second;
}

// The destination is the last quoted argument of the command line.
std::string DestinationOf(const std::string& commandLine)
{
    std::size_t close = commandLine.rfind('"');
    std::size_t open = commandLine.rfind('"', close - 1);
    return commandLine.substr(open + 1, close - open - 1);
}

char* Allocated(const std::string& text)
{
    char* output = static_cast<char*>(std::malloc(text.size() + 1));
    std::memcpy(output, text.c_str(), text.size() + 1);
    ++Fake().outputsHeld;
    return output;
}

int NextToEnd()
{
    for (int entry : queue.endOrder)
        if (std::find(queue.running.begin(), queue.running.end(), entry) != queue.running.end())
            return entry;
    return queue.running.front();
}

}  // namespace

FakeQueuePlatform& FakeQueue()
{
    return queue;
}

void ResetFakeQueue()
{
    queue = FakeQueuePlatform();
}

PathField ConverterName(const std::wstring& name)
{
    PathField field = {"", AnsiForm::Exact};
    std::string text = Narrow(name);
    if (text.size() >= kPathSize)
        field.form = AnsiForm::TooLong;
    else if (text.find('?') != std::string::npos)
        field.form = AnsiForm::Unsupported;
    else
        CopyText(field.text, text.c_str());
    return field;
}

std::wstring FoldedName(const std::wstring& name)
{
    std::wstring folded = name;
    for (wchar_t& c : folded)
        c = static_cast<wchar_t>(std::towupper(c));
    return folded;
}

// A folder is known by its name, case aside, or by the folder it is another
// name of.
std::wstring FolderKey(const std::wstring& folder)
{
    ++queue.folderLooks;
    std::wstring folded = FoldedName(folder);
    auto same = queue.sameFolders.find(folded);
    return same == queue.sameFolders.end() ? folded : same->second;
}

bool NamesAFolder(const char* path)
{
    return queue.folders.count(path) != 0;
}

ReplaceAnswer AskToReplace(const char* question)
{
    queue.questions.push_back(question);
    return queue.answer;
}

bool UserAgreesToReplace(const char* question)
{
    queue.questions.push_back(question);
    return queue.agreesToReplace;
}

int ConvertersAtOnce()
{
    return queue.atOnce;
}

void ShowQueueStarted(int total)
{
    queue.queueShown = true;
    queue.progressTotal = total;
}

void ShowQueueProgress(int ended, int total)
{
    queue.progress.push_back(ended);
    queue.progressTotal = total;
}

void ShowQueueEnded(int endedByThemselves, int total)
{
    queue.queueShown = false;
    queue.endedByThemselves = endedByThemselves;
    queue.progressTotal = total;
}


void ShowSingleRunStarted()
{
    ++queue.singleRunsStarted;
}

void ShowSingleRunEnded()
{
    ++queue.singleRunsEnded;
}

void ShowRunnerFailure(RunnerFailure failure)
{
    Fake().events.push_back({RequestEvent::FailureNotice,
                             std::string("runner: ") + RunnerFailureText(failure)});
}

bool StartQueuedConverter(int entry, char* commandLine, RunnerFailure& failure)
{
    std::string destination = DestinationOf(commandLine);
    bool nothingThere = queue.single ? Fake().before.look == FileLook::Absent
                                     : Fake().files.count(destination) == 0;
    if (nothingThere && !Watched(destination))
        ++queue.startsUnwatched;
    if (queue.single) {
        Fake().events.push_back({RequestEvent::Run, commandLine});
        Fake().converterRan = true;
        queue.commandLines.push_back(commandLine);
        queue.running.push_back(entry);
        return true;
    }
    FakeRun run = RunOf(entry);
    if (run.startFails) {
        failure = run.failure;
        return false;
    }
    queue.commandLines.push_back(commandLine);
    queue.running.push_back(entry);
    if (run.writesTape && !run.startFailsOnItsWay) {
        FakeRequestPlatform& files = Fake();
        ++queue.clock;
        files.files[DestinationOf(commandLine)] = {FileLook::File, queue.clock, 10, 7, queue.clock};
        if (run.imageReadable)
            files.tapeImages[DestinationOf(commandLine)] = run.image;
    }
    return true;
}

void StartConvertersSoon()
{
    queue.startsWanted = true;
}

void ShowQueueRowsChanged()
{
    ++queue.rowsShown;
}

void ShowEveryRowChanged()
{
}

void ShowBestLoader(int row)
{
    queue.bestLoaderShown = row;
}

void ShowRowChanged(int row)
{
    queue.rowsChanged.push_back(row);
}

void QueueRunsEnded()
{
    ++queue.runsEndedTold;
}

bool StopQueuedConverter(int entry)
{
    queue.stopAsked = true;
    if (queue.single) {
        Fake().events.push_back({RequestEvent::Stop, ""});
        if (Fake().converterRunning)
            Fake().stopped = true;
        return Fake().converterRunning;
    }
    return !RunOf(entry).endedByItself;
}

// Where the clean-up comes in the request's events: after this.
void AwaitStoppedConverters()
{
    Fake().events.push_back({RequestEvent::Stop, "awaited"});
}

void DriveQueue(AppState& state, int selection)
{
    QueueRequest(state, selection);
    DriveStartedQueue();
}

void DriveStartedQueue()
{
    int ends = 0;
    int endsTold = 0;
    while (QueueInProgress()) {
        if (queue.runsEndedTold > endsTold) {
            endsTold = queue.runsEndedTold;
            FinishQueue();
            continue;
        }
        if (queue.startsWanted) {
            queue.startsWanted = false;
            if (StartNextConverter())
                queue.startsWanted = true;
            continue;
        }
        if (queue.running.empty())
            return;
        queue.runningAtEnd.push_back(static_cast<int>(queue.running.size()));
        // The program's timer does this while the converters run.
        WatchQueueDestinations();
        if (queue.beforeEnd)
            queue.beforeEnd(ends);
        ++ends;
        QueuedRunEnd end;
        end.entry = NextToEnd();
        queue.running.erase(std::find(queue.running.begin(), queue.running.end(), end.entry));
        FakeRun run = RunOf(end.entry);
        end.run.exitCode = run.exitCode;
        end.run.stopped = queue.stopAsked && !run.endedByItself && !run.startFailsOnItsWay;
        end.run.notStarted = run.startFailsOnItsWay;
        end.run.startFailure = run.failure;
        if (run.runFails || run.startFailsOnItsWay)
            end.failure = run.failure;
        else
            end.run.output = Allocated(run.output);
        QueuedConverterEnded(end);
    }
}

namespace {

std::wstring Widened(const char* text)
{
    std::wstring wide;
    for (; *text; ++text)
        wide += static_cast<wchar_t>(static_cast<unsigned char>(*text));
    return wide;
}

}  // namespace

FieldToFix DriveSingleRun(AppState& state, const PathField& source,
                          const PathField& destination, int selection)
{
    queue.single = true;
    FieldToFix field = SingleRequest(state, source, destination, Widened(source.text),
                                     Widened(destination.text), selection);
    bool endTold = false;
    while (QueueInProgress()) {
        if (queue.runsEndedTold > 0 && !endTold) {
            endTold = true;
            FinishQueue();
            continue;
        }
        if (queue.running.empty())
            break;
        FakeRequestPlatform& run = Fake();
        if (run.duringRun)
            run.duringRun();
        QueuedRunEnd end;
        end.entry = queue.running.front();
        queue.running.clear();
        end.run.exitCode = run.exitCode;
        end.run.stopped = run.stopped;
        end.run.notEnded = run.notEnded;
        end.failure = RunnerFailure::OutputNotRead;
        if (!run.runnerFails)
            end.run.output = Allocated(run.converterOutput);
        QueuedConverterEnded(end);
    }
    queue.runsEndedTold = 0;
    return field;
}
