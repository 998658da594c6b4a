#pragma once

// The 22 loader algorithms the converter knows, in Type list order, typed out
// here rather than taken from the program, so that a mistyped label or switch
// in the program shows up as a difference.
struct ExpectedLoader {
    const char* label;
    const char* switchText;
};

inline constexpr ExpectedLoader kExpectedLoaders[] = {
    {"none", ""},
    {"Alternative way (/alter)", "/alter"},
    {"'Appleby' loader algorithm (/appleby)", "/appleby"},
    {"'Cassys' loader algorithm (/cassys)", "/cassys"},
    {"'Standard' loader algorithm (/standard)", "/standard"},
    {"'Micro-Key' loader algorithm (/microkey)", "/microkey"},
    {"'Spectrum variant 3' loader algorithm (/specvar3)", "/specvar3"},
    {"'Speedlock Data' loader algorithm (/sldata)", "/sldata"},
    {"'Speedlock Data 2' loader algorithm (/sldata2)", "/sldata2"},
    {"'Speedlock Data 3' loader algorithm (/sldata3)", "/sldata3"},
    {"'Bleepload V1' loader algorithm (/bleepv1)", "/bleepv1"},
    {"'Codemasters' loader algorithm (/codem)", "/codem"},
    {"'Ricochet' loader algorithm (/ricochet)", "/ricochet"},
    {"'Bleepload V2' loader algorithm (/bleepv2)", "/bleepv2"},
    {"'Spectrum ROM' loader algorithm (/spec)", "/spec"},
    {"'US Gold' loader algorithm (/usgold)", "/usgold"},
    {" Auto detect Speedlock V1 blocks (/slauto) ", "/slauto"},
    {"'Speedlock V0' loader algorithm (/slock0)", "/slock0"},
    {"'Speedlock V1' loader algorithm (/slock1)", "/slock1"},
    {"'Speedlock V2' loader algorithm (/slock2)", "/slock2"},
    {"'Speedlock V3' loader algorithm (/slock3)", "/slock3"},
    {"'Speedlock V4' loader algorithm (/slock4)", "/slock4"},
};
