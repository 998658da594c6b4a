#pragma once

// A macro rather than a constant: the dialog template's caption uses it too.
#define PROGRAM_TITLE \
    "Tovrin Utilities - VOC/CSW/WAV/IFF/AIFF to TZX/CDT Converter (CPC Version) GUI Version"
