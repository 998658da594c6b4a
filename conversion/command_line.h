#pragma once

#include "conversion/text_area.h"

// "varkelto.exe <switch> "<source>" "<destination>"". A path's trailing
// backslashes are doubled: by the C runtime's rule for splitting a command
// line, 2n backslashes before a quotation mark give n, and a lone one would
// turn the closing quotation mark into part of the argument. Everything else
// goes in unchanged. Returns false if it did not fit (it always fits paths
// of kPathSize).
bool BuildCommandLine(const char* switchText, const char* source, const char* destination,
                      char (&commandLine)[kCommandLineSize]);
