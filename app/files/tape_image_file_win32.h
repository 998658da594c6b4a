#pragma once

// What a tape image file holds, read by mapping it: the Windows side of
// SummariseTapeImage (conversion/request_platform.h).

#include <windows.h>

#include "conversion/request_platform.h"

// The summary of an open file, mapped whole and read in one pass; an empty
// file maps as nothing and is not a tape image. False when the file cannot
// be mapped: a handle without read access, a folder, or more bytes than the
// process has address space for.
bool SummariseOpenTapeImage(HANDLE file, TapeImageSummary& summary);
