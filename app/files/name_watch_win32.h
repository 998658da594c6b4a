#pragma once

// The watches of the runs' tape image names take the changes the system has
// delivered only when asked (conversion/request_platform.h: WatchName,
// NameLeftSince, EndNameWatch) or when this is called, on the window's
// thread: call it on a regular tick while runs go on, so that a folder's
// changes do not outgrow what its watch holds between two reads.
void TakeNameWatchChanges();
