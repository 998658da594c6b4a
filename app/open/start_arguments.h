#pragma once

#include <cstddef>
#include <vector>

// What the command line names, as "Open with", a drop on the program's icon,
// "Send to" and a shortcut give it: `varkeltogui.exe [SOURCE [DESTINATION]]`,
// or any number of recordings and folders of them.
struct StartArguments {
    const wchar_t* source = nullptr;       // with a destination: the two are taken as picked
    const wchar_t* destination = nullptr;
    std::vector<const wchar_t*> names;     // otherwise: what a drop of them would give
};

// From the arguments as split from the command line, the program's own name
// first, read as the shell means them: an empty one names nothing, and a
// quotation mark that ends one stands for the backslash before the closing
// quote ("C:\dir\" arrives as C:\dir"), which is mended in place. Two names
// whose second is neither a folder nor a recording by its extension are
// SOURCE DESTINATION; any other names are a drop's. The texts stay the
// caller's.
StartArguments ReadStartArguments(int count, wchar_t* const* arguments,
                                  bool (*isFolder)(const wchar_t* name));

// The offset of a file name's extension in UTF-16 units, as the Windows file
// dialog reports it: just behind the last dot of the name's last part; the
// length of the name when that part has no dot, and 0 when it ends in one.
std::size_t ExtensionOffset(const wchar_t* name);
