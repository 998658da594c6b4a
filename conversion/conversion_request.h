#pragma once

#include "conversion/app_state.h"
#include "conversion/path_field.h"
#include "conversion/run_verdict.h"

// What Go does: checks the inputs, records the loader row in `state`, writes
// the report, runs the converter, shows its output in the log pane as it
// arrives and ends with a notice of what the run left: "Done!" if the
// destination file was written, else "Destination file not written", either
// after a crash of the converter; after a runner failure the runner's own
// notice alone; after the user stopped the run "Conversion stopped" (a
// destination the run made is deleted) or "Conversion stopped; destination
// file incomplete", or "Conversion stopped; the converter could not be
// ended" when the system had not ended it 5 s after the stop, also after
// the runner's notice, and the same text as the report's last line; no
// notice when they quit, whether the converter was still running or not.
// `selection` is the Type list's current row. Returns the field that a
// refusal of the inputs names, or None when the converter ran.
FieldToFix ConversionRequest(AppState& state, const PathField& source,
                             const PathField& destination, int selection);

// Called every so often while ConversionRequest runs the converter: where
// nothing was at the destination's name before the run, the first file seen
// there is the run's own, the one file a stop may delete.
void WatchDestination();

// The session ends (logoff, shutdown) while ConversionRequest runs the
// converter: ends the converter at once and does the stop's clean-up, a
// destination the run made deleted, without a notice, before the system
// ends the program. False, and nothing done, when no converter runs or it
// had ended by itself.
bool EndRunForSessionEnd();

// Whether a converter's exit code says it ended by an unhandled exception.
bool IsCrashExitCode(unsigned long exitCode);
