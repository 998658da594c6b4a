#include "bench/program_dialog.h"

#include <cstdio>
#include <string>

#include "app/window/resource.h"
#include "tests/exe_folder.h"

HWND OpenProgramDialog(DLGPROC procedure)
{
    std::string program = ExeFolder() + "varkeltogui.exe";
    HMODULE module = LoadLibraryExA(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    HRSRC found = module ? FindResourceA(module, MAKEINTRESOURCEA(IDD_MAIN), RT_DIALOG) : nullptr;
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    if (!loaded) {
        std::fprintf(stderr, "bench: no dialog template in %s\n", program.c_str());
        ExitProcess(1);
    }

    ACTCTXA manifest = {};
    manifest.cbSize = sizeof manifest;
    manifest.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    manifest.lpSource = program.c_str();
    manifest.lpResourceName = CREATEPROCESS_MANIFEST_RESOURCE_ID;
    HANDLE context = CreateActCtxA(&manifest);
    ULONG_PTR cookie = 0;
    if (context != INVALID_HANDLE_VALUE)
        ActivateActCtx(context, &cookie);

    return CreateDialogIndirectParamA(GetModuleHandleA(nullptr),
                                      static_cast<LPCDLGTEMPLATEA>(LockResource(loaded)), nullptr,
                                      procedure, 0);
}
