#!/usr/bin/env bash
# Runs a Windows program under Wine with the screen at another DPI:
#   scripts/with-wine tests/at_dpi.sh DPI PROGRAM [ARGS...]
# In a prefix of its own, as scripts/with-wine makes one: every program
# started after the change takes the DPI, whatever else runs beside it.
# The program sees the DPI asked for in VARKELTO_TEST_DPI, to check it.
set -euo pipefail
dpi=$1
shift
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
wineserver -w
export VARKELTO_TEST_DPI=$dpi
exec wine "$@"
