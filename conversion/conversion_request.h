#pragma once

#include "conversion/app_state.h"

// A field is read into one byte more than a path may have, so a field that
// is too long shows as such instead of being cut silently.
constexpr std::size_t kFieldSize = kPathSize + 1;

// Whether each field's text is the one the user gave. The fields reach us in
// the ANSI code page; where it lacks a character the user typed, a
// look-alike or '?' stands in, and the converter would get another name.
struct FieldsExact {
    bool source = true;
    bool destination = true;
};

// The refusals of such a name, at Go and when a picker returns one.
constexpr char kUnsupportedInSource[] = "Unsupported character in source path";
constexpr char kUnsupportedInDestination[] = "Unsupported character in destination path";

// What Go does: checks the inputs, records the loader row in `state`, writes
// the report, runs the converter, shows its output in the log pane as it
// arrives and ends with "Done!" if the destination file was written, else
// with "Destination file not written"; after a runner failure with the
// runner's own notice alone; after the user stopped the run with "Conversion
// stopped" (a destination the run made is deleted) or "Conversion stopped;
// destination file incomplete", or with no notice when they quit. `selection` is the Type list's current row; `exact` is left out by
// callers whose texts were ANSI from the start.
void ConversionRequest(AppState& state, const char* source, const char* destination,
                       int selection, FieldsExact exact = {});
