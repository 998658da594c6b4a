#pragma once

// The list of recordings (IDC_RECORDINGS) and the log pane while a queue is
// loaded, runs or has run: one row per recording of the queue's model, and
// in the pane the selected recording's report, live while it runs; with
// nothing selected the first unfinished one's.

#include <windows.h>

// What the dialog sends when the queue's last run has ended: it calls
// FinishQueue (conversion/queue_request.h) and does its own end of a run.
constexpr UINT kQueueEndedMessage = WM_APP + 1;

// The list's columns and look, once, at WM_INITDIALOG.
void SetUpRecordingList(HWND dialog);

// The list's notices (WM_NOTIFY from IDC_RECORDINGS): its rows' texts, the
// full names as tips, the selection, Ctrl+C.
BOOL OnRecordingListNotify(HWND dialog, NMHDR& notice);

// The list's context menu at `screen` (-1, -1: from the keyboard).
void ShowRecordingListMenu(HWND dialog, POINT screen);

// The whole queue's report in order onto the clipboard; without a queue, the
// pane's text.
void CopyWholeReport(HWND dialog);

// While a queue runs, the pane moves on to the first unfinished recording
// every so often, not at every end: showing a report costs the window.
void FollowQueueInPane(bool running);

// Starts completing the followed run's report if it waits for the pane's
// timer; true while the pane still takes its rest, a slice at a time.
bool CompletingPane();
