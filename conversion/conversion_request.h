#pragma once

#include "conversion/app_state.h"

// A field is read into one byte more than a path may have, so a field that
// is too long shows as such instead of being cut silently.
constexpr std::size_t kFieldSize = kPathSize + 1;

// What Go does: checks the inputs, records the loader row in `state`, writes
// the report, runs the converter, shows its output in the log pane and ends
// with "Done!" if the destination file was written, else with "Destination
// file not written"; after a runner failure with the runner's own notice
// alone. `selection` is the Type list's current row.
void ConversionRequest(AppState& state, const char* source, const char* destination,
                       int selection);
