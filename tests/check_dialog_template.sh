#!/usr/bin/env bash
# Checks the main dialog's template, as the built exe holds it, against what
# it must be: language, place, size, styles, caption and font, then each
# control in template order with its text, id, class, place, size and styles.
# windres lists the template and leaves out what is zero, absent or the
# default (extended styles, menu, class, help ids, the font's character set),
# so the listing must match line by line.
#   tests/check_dialog_template.sh EXE WINDRES
set -euo pipefail

exe=$1
windres=$2

# Values from the Windows SDK's winuser.h.
WS_CHILD=0x40000000 WS_VISIBLE=0x10000000 WS_CLIPCHILDREN=0x02000000 WS_CAPTION=0x00C00000
WS_BORDER=0x00800000 WS_VSCROLL=0x00200000 WS_HSCROLL=0x00100000 WS_SYSMENU=0x00080000 WS_THICKFRAME=0x00040000
WS_GROUP=0x00020000 WS_MINIMIZEBOX=0x00020000 WS_MAXIMIZEBOX=0x00010000 WS_TABSTOP=0x00010000
DS_3DLOOK=0x4 DS_SETFONT=0x40 DS_CENTER=0x800
BS_PUSHBUTTON=0x0 SS_LEFT=0x0 CBS_DROPDOWNLIST=0x3
ES_MULTILINE=0x4 ES_AUTOHSCROLL=0x80 ES_WANTRETURN=0x1000
# From commctrl.h.
LVS_REPORT=0x1 LVS_SINGLESEL=0x4 LVS_SHOWSELALWAYS=0x8 LVS_OWNERDATA=0x1000

styles() {
  local value=0 name
  for name; do value=$((value | ${!name})); done
  printf '0x%x' "$value"
}

# control TEXT ID CLASS X Y WIDTH HEIGHT STYLE...: every control is a visible child.
control() {
  local text=$1 id=$2 class=$3 x=$4 y=$5 width=$6 height=$7
  shift 7
  printf '  CONTROL "%s", %s, "%s", %s, %s, %s, %s, %s\n' "$text" "$id" "$class" \
    "$(styles WS_CHILD WS_VISIBLE "$@")" "$x" "$y" "$width" "$height"
}

expected=$(
  echo 'LANGUAGE 9, 1'  # English (United States)
  echo '101 DIALOGEX 6, 5, 460, 300'
  echo "STYLE $(styles WS_VISIBLE WS_CLIPCHILDREN WS_CAPTION WS_SYSMENU WS_THICKFRAME WS_MINIMIZEBOX WS_MAXIMIZEBOX DS_CENTER DS_SETFONT DS_3DLOOK)"
  echo 'CAPTION "Tovrin Utilities - VOC/CSW/WAV/IFF/AIFF to TZX/CDT Converter (CPC Version) GUI Version"'
  # windres lists weight, italic and character set only when one is not the
  # default: weight 0, not italic, DEFAULT_CHARSET.
  echo 'FONT 8, "Lucida Console"'
  echo 'BEGIN'
  control "&Go" 1001 BUTTON 410 5 46 15 WS_TABSTOP BS_PUSHBUTTON
  control "&Quit" 1002 BUTTON 410 25 46 15 WS_TABSTOP BS_PUSHBUTTON
  control "Source      :" -1 STATIC 5 8 80 10 WS_GROUP SS_LEFT
  control "Destination :" -1 STATIC 5 28 80 10 WS_GROUP SS_LEFT
  control "" 1011 EDIT 50 6 300 12 WS_BORDER WS_TABSTOP ES_AUTOHSCROLL
  control "" 1012 EDIT 50 26 300 12 WS_BORDER WS_TABSTOP ES_AUTOHSCROLL
  control "..." 1111 BUTTON 352 5 16 15 WS_TABSTOP BS_PUSHBUTTON
  control "..." 1121 BUTTON 352 25 16 15 WS_TABSTOP BS_PUSHBUTTON
  control "Type :" -1 STATIC 5 48 80 10 WS_GROUP SS_LEFT
  control "" 1021 COMBOBOX 50 46 300 1045 CBS_DROPDOWNLIST WS_TABSTOP
  # The list of recordings, its rows drawn from the queue's model.
  control "" 1014 SYSLISTVIEW32 2 68 456 74 WS_BORDER WS_TABSTOP LVS_REPORT LVS_SINGLESEL \
    LVS_SHOWSELALWAYS LVS_OWNERDATA
  # The log pane also scrolls sideways (ES_AUTOHSCROLL, WS_HSCROLL) rather
  # than wrap: wrapping a long line takes minutes.
  control "" 1013 EDIT 2 144 456 154 WS_BORDER WS_VSCROLL WS_HSCROLL WS_TABSTOP ES_MULTILINE \
    ES_WANTRETURN ES_AUTOHSCROLL
  control "" 1031 MSCTLS_PROGRESS32 352 47 104 10
  echo 'END'
)

if ! resources=$("$windres" -i "$exe" -O rc 2>/dev/null); then
  echo "FAIL: no resources in $exe" >&2
  exit 1
fi
# The dialog and the last LANGUAGE statement before it.
actual=$(awk '
  /^LANGUAGE / { language = $0 }
  /^101 DIALOGEX / { print language; inside = 1 }
  inside { print }
  inside && /^END$/ { exit }' <<<"$resources")

if [ "$actual" != "$expected" ]; then
  echo "FAIL: the main dialog's template is not as expected (- expected, + exe):" >&2
  diff -u <(echo "$expected") <(echo "$actual") | tail -n +3 >&2
  exit 1
fi
echo "$exe: main dialog template as expected"
