#pragma once

// What the suites that watch a run as it goes share: the questions and
// notices of a run, the converter that runs, the files it leaves.

#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>

#include "child_processes.h"
#include "window/main_window_fixture.h"

inline std::string FileText(const std::string& path)
{
    std::string text;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[256];
        std::size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            text.append(buffer, got);
        std::fclose(file);
    }
    return text;
}

inline bool FileExists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

class LongRun : public MainWindow {
protected:
    Seen Question(const char* text) const { return {"Stop", text, NoticeIcon::Question, dialog}; }
    Seen Failure(const char* text) const { return {"Error", text, NoticeIcon::Warning, dialog}; }
    Seen Information(const char* text) const
    {
        return {"Information", text, NoticeIcon::Information, dialog};
    }

    // Presses Go as a command, which leaves the focus where it is.
    void StartRun(const std::string& actions, const std::string& destination = "out.cdt")
    {
        Fill(actions, destination);
        PostCommand(dialog, IDC_GO);
    }

    // The question that Go or Quit asked, checked.
    std::optional<Notice> Asked(const char* text)
    {
        std::optional<Notice> question = WaitForNotice(program);
        if (!question)
            ADD_FAILURE() << "no \"" << text << "\"";
        else
            EXPECT_EQ(SeenOf(*question), Question(text));
        return question;
    }

    // The converter that runs now, opened for waiting on.
    HANDLE OpenConverter()
    {
        DWORD id = ChildProcessId(program.processId, "varkelto.exe");
        return id ? OpenProcess(SYNCHRONIZE, FALSE, id) : nullptr;
    }

    // Nothing follows the dismissed closing notice: no second run, no notice.
    void ExpectNothingMore(const std::string& report, DWORD quietMs)
    {
        std::optional<Notice> further = WaitForNotice(program, quietMs);
        EXPECT_FALSE(further) << "then \"" << further->text << "\"";
        EXPECT_TRUE(SameText(Text(Item(IDC_LOG)), report));
    }
};
