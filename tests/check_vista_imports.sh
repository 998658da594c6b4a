#!/usr/bin/env bash
# Checks that varkeltogui.exe starts on Windows Vista, the oldest Windows the
# READMEs name: the loader refuses an exe that imports a function its
# system's DLLs lack. A later function is one that the SDK headers declare
# only for a Windows after Vista (_WIN32_WINNT above 0x0600), or one of those
# listed below, which the MinGW-w64 headers declare for every version: the
# later functions of the DLLs the program uses that its code or the
# toolchain's runtime could come to call. The C runtime's msvcrt.dll is not
# checked.
#   tests/check_vista_imports.sh EXE OBJDUMP COMPILER
set -euo pipefail

exe=$1
objdump=$2
compiler=$3

# Each import as "DLL FUNCTION".
imports=$("$objdump" -p "$exe" |
  awk '/DLL Name:/ { dll = $3; next } dll && /^\t[0-9a-f]+\t/ { print dll, $NF }')
[ -n "$imports" ] || { echo "FAIL: no import table found" >&2; exit 1; }

declared_for() {
  printf '#include <%s>\n' windows.h tlhelp32.h psapi.h commctrl.h commdlg.h shellapi.h \
    shlobj.h shlwapi.h objbase.h |
    "$compiler" -x c++ -E -P -D_WIN32_WINNT="$1" -DWINVER="$1" - |
    grep -oE '\b[A-Za-z_][A-Za-z0-9_]*\b' | sort -u
}
vista=$(declared_for 0x0600)
newer=$(declared_for 0x0A00)
later=$(comm -13 <(cat <<<"$vista") <(cat <<<"$newer"))

later+="
$(sed 's/#.*//' <<'EOF_LIST'
# Windows 7
TryAcquireSRWLockExclusive TryAcquireSRWLockShared QueryUnbiasedInterruptTime
GetActiveProcessorCount GetActiveProcessorGroupCount GetMaximumProcessorCount
GetLogicalProcessorInformationEx GetThreadGroupAffinity SetThreadGroupAffinity
CreateRemoteThreadEx SetWaitableTimerEx ResolveLocaleName
K32EnumProcesses K32GetProcessMemoryInfo K32GetModuleFileNameExW K32GetModuleBaseNameW
ChangeWindowMessageFilterEx SetCurrentProcessExplicitAppUserModelID SHGetPropertyStoreForWindow
CoGetApartmentType
# Windows 8
GetSystemTimePreciseAsFileTime GetOverlappedResultEx CreateFile2 CopyFile2
SetDefaultDllDirectories AddDllDirectory RemoveDllDirectory GetCurrentThreadStackLimits
WaitOnAddress WakeByAddressSingle WakeByAddressAll
GetProcessMitigationPolicy SetProcessMitigationPolicy GetThreadInformation SetThreadInformation
GetProcessInformation SetProcessInformation GetFirmwareType PrefetchVirtualMemory
# Windows 8.1 and 10
DiscardVirtualMemory OfferVirtualMemory ReclaimVirtualMemory SetThreadDescription
GetThreadDescription IsWow64Process2 VirtualAlloc2 MapViewOfFile3
CreatePseudoConsole ResizePseudoConsole ClosePseudoConsole GetTempPath2W GetTempPath2A
SetProcessDpiAwarenessContext SetThreadDpiAwarenessContext GetDpiForWindow GetDpiForSystem
GetSystemMetricsForDpi AdjustWindowRectExForDpi SystemParametersInfoForDpi
EnableNonClientDpiScaling SetDialogDpiChangeBehavior SetDialogControlDpiChangeBehavior
EOF_LIST
)"
later=$(tr -s ' \n' '\n\n' <<<"$later" | sed '/^$/d' | sort -u)

failures=0
while read -r dll function; do
  if grep -qxF "$function" <<<"$later"; then
    echo "FAIL: imports $function from $dll, which Windows Vista lacks" >&2
    failures=$((failures + 1))
  fi
done <<<"$imports"

[ "$failures" -eq 0 ] || exit 1
echo "$exe: $(wc -l <<<"$imports") imports, none that Windows Vista lacks"
