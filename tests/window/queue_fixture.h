#pragma once

// A queue of recordings in a folder of their own, named on the program's
// command line, each recording's text its converter's actions: what the
// queue's window suites share.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "conversion/report.h"
#include "window/long_run_fixture.h"

inline int Processors()
{
    return static_cast<int>(GetActiveProcessorCount(ALL_PROCESSOR_GROUPS));
}

inline std::string Name(int i)
{
    return "r" + std::to_string(i);
}

// The lines of the converters' shared log, "start rN" and "end rN".
inline std::vector<std::string> LogLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::istringstream text(FileText(path));
    for (std::string line; std::getline(text, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

inline int CountStarting(const std::vector<std::string>& lines, const std::string& what)
{
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.compare(0, what.size(), what) == 0;
    }));
}

inline LRESULT Ask(HWND window, UINT message, WPARAM wParam = 0)
{
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutW(window, message, wParam, 0, SMTO_NORMAL, kWaitMs, &answer))
        return -1;
    return static_cast<LRESULT>(answer);
}

class Queue : public LongRun {
protected:
    void SetUp() override {}

    // The recordings r0.wav, r1.wav, ... in a folder of their own, each
    // holding its converter's actions; the program started with all of them
    // named on its command line.
    void StartWith(const std::vector<std::string>& actions)
    {
        ASSERT_TRUE(MadeFolder());
        std::wstring arguments;
        for (std::size_t i = 0; i < actions.size(); ++i) {
            std::string path = Recording(static_cast<int>(i));
            ASSERT_TRUE(WriteRecording(path, actions[i])) << path;
            arguments += L" \"" + Widened(path) + L"\"";
        }
        Start(true, std::string(), arguments);
    }

    static bool WriteRecording(const std::string& path, const std::string& actions)
    {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (!file)
            return false;
        bool written = std::fputs(actions.c_str(), file) >= 0;
        return std::fclose(file) == 0 && written;
    }

    std::string TitleShown() const
    {
        char title[512] = "";
        GetWindowTextA(dialog, title, sizeof title);
        return title;
    }

    // The queue's closing notice, waited for as long as the queue moves: it
    // fails only once `quietMs` have gone by with no recording ending (the
    // title counts them) and no notice.
    std::optional<Notice> NoticeOnceTheQueueEnds(DWORD quietMs = kRunWaitMs)
    {
        std::string title = TitleShown();
        DWORD moved = GetTickCount();
        while (!NoticeShowing(program)) {
            std::string now = TitleShown();
            if (now != title) {
                title = now;
                moved = GetTickCount();
            } else if (GetTickCount() - moved > quietMs) {
                ADD_FAILURE() << "no recording ended for " << quietMs << " ms, at \"" << title << "\"";
                return std::nullopt;
            }
            Sleep(100);
        }
        return WaitForNotice(program);
    }

    void TearDown() override
    {
        LongRun::TearDown();
        if (!recordings.empty()) {
            EXPECT_TRUE(RemoveFolder(recordings)) << recordings << " left behind";
        }
    }

    // The recordings' folder, made once.
    bool MadeFolder()
    {
        if (recordings.empty())
            recordings = MakeFreshFolder("queue");
        return !recordings.empty();
    }

    std::string Recording(int i) const { return recordings + "\\" + Name(i) + ".wav"; }
    std::string Image(int i) const { return recordings + "\\" + Name(i) + ".cdt"; }
    std::string Log() const { return recordings + "\\runs.log"; }
    std::string LogAction() const { return "--log=" + Log(); }

    // Its report after the head: a single run's, then its result line and,
    // after "Done!", what the tape image holds.
    std::string RunReport(int i, const std::string& printed, const std::string& result) const
    {
        std::string report =
            Report("", Recording(i), Image(i), recordings + "\\" + Name(i) + ".tmp", printed);
        return report.substr(std::string(BuildReportHead()).size()) + "\r\n " + result +
               (result == "Done!" ? kFixtureImageLine : "") + "\r\n \r\n ";
    }

    // The whole queue's report in order, as "Copy report" puts it on the
    // clipboard.
    std::wstring WholeUnicodeReport()
    {
        if (!OpenClipboard(nullptr))
            return L"no clipboard";
        EmptyClipboard();
        CloseClipboard();
        PostCommand(dialog, IDM_COPY_REPORT);
        if (!WaitUntil(kWaitMs, [] { return IsClipboardFormatAvailable(CF_UNICODETEXT) != FALSE; }))
            return L"nothing copied";
        std::wstring text;
        if (!OpenClipboard(nullptr))
            return L"no clipboard";
        if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
            if (auto* wide = static_cast<const wchar_t*>(GlobalLock(data))) {
                text = wide;
                GlobalUnlock(data);
            }
        }
        CloseClipboard();
        return text;
    }

    // The same in the ANSI code page, as near as it goes.
    std::string WholeReport()
    {
        std::wstring wide = WholeUnicodeReport();
        int size = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
        std::string text(size > 0 ? size - 1 : 0, '\0');
        WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, &text[0], size, nullptr, nullptr);
        return text;
    }

    Seen Warning(const std::string& text) const { return {"Error", text, NoticeIcon::Warning, dialog}; }

    // The queue is gone from the window's state once nothing runs and no
    // notice is up: the caption is the program's own again.
    bool QueueEnded(DWORD timeoutMs = kRunWaitMs)
    {
        return WaitForText(dialog, PROGRAM_TITLE, timeoutMs);
    }

    std::string recordings;
};
