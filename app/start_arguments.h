#pragma once

#include <cstddef>

// What the command line names, as "Open with", a drop on the program's icon,
// "Send to" and a shortcut give it: `varkeltogui.exe [SOURCE [DESTINATION]]`.
struct StartArguments {
    const wchar_t* source = nullptr;       // none given when null
    const wchar_t* destination = nullptr;  // none given when null: derived from the source
    bool tooMany = false;                  // more than two: the usage is shown, nothing taken
};

// From the arguments as split from the command line, the program's own name
// first, read as the shell means them: an empty one names nothing, and a
// quotation mark that ends one stands for the backslash before the closing
// quote ("C:\dir\" arrives as C:\dir"), which is mended in place. The texts
// stay the caller's.
StartArguments ReadStartArguments(int count, wchar_t* const* arguments);

// The offset of a file name's extension in UTF-16 units, as the Windows file
// dialog reports it: just behind the last dot of the name's last part; the
// length of the name when that part has no dot, and 0 when it ends in one.
std::size_t ExtensionOffset(const wchar_t* name);
