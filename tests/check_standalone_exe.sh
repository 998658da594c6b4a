#!/usr/bin/env bash
# Checks what a user sees of varkeltogui.exe before running it: a 32-bit GUI
# program of at most 150 KB with its icon, that needs no DLL beyond those of
# every Windows, whose properties show its version and whose manifest asks for
# no elevation, takes the system's look and declares DPI awareness.
#   tests/check_standalone_exe.sh EXE OBJDUMP WINDRES VERSION
set -euo pipefail

exe=$1
objdump=$2
windres=$3
version=$4

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# A download of moments even on a slow line, and a sign that nothing the
# program does not use has been linked in.
size_limit=$((150 * 1024))
size=$(stat -c %s "$exe")
[ "$size" -le "$size_limit" ] || fail "$size bytes, more than $size_limit"

headers=$("$objdump" -p "$exe")
grep -q 'file format pei-i386$' <<<"$headers" || fail "not a 32-bit Windows exe"
grep -Eq '^Subsystem[[:space:]]+00000002' <<<"$headers" || fail "not a GUI subsystem exe"

# Names of DLLs are case-blind on Windows; the linker keeps the import library's spelling.
system_dlls=" kernel32.dll user32.dll gdi32.dll comdlg32.dll comctl32.dll shell32.dll shlwapi.dll "
system_dlls+="ole32.dll msvcrt.dll "
imports=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers")
grep -qix 'KERNEL32.dll' <<<"$imports" || fail "no import table found"
while read -r dll; do
  [[ $system_dlls == *" ${dll,,} "* ]] || fail "imports $dll, which does not come with Windows"
done <<<"$imports"

if ! resources=$("$windres" -i "$exe" -O rc 2>/dev/null); then
  fail "no resources"
  exit 1
fi

# Explorer, the taskbar and Alt+Tab show the exe's first icon group.
[ "$(grep -c ' 14 /\* RT_GROUP_ICON \*/$' <<<"$resources")" = 1 ] ||
  fail "not exactly one icon group"
grep -q '^1 14 /\* RT_GROUP_ICON \*/$' <<<"$resources" || fail "the icon group is not resource 1"

# VERSIONINFO: the fixed numbers, then each VALUE line as name=text.
fixed_version=${version//./, }
for field in FILEVERSION PRODUCTVERSION; do
  grep -qx " $field $fixed_version" <<<"$resources" || fail "$field is not $fixed_version"
done
declare -A value
while IFS='=' read -r name text; do
  value[$name]=$text
done < <(sed -n 's/^ *VALUE "\([^"]*\)", "\(.*\)"$/\1=\2/p' <<<"$resources")
for name in CompanyName FileDescription InternalName LegalCopyright ProductName; do
  [ -n "${value[$name]:-}" ] || fail "version resource has no $name"
done
for name in FileVersion ProductVersion; do
  [ "${value[$name]:-}" = "$version" ] || fail "$name is '${value[$name]:-}', not $version"
done
[ "${value[OriginalFilename]:-}" = "$(basename "$exe")" ] ||
  fail "OriginalFilename is '${value[OriginalFilename]:-}'"
# Explorer shows the strings only when their block matches the translation.
grep -qix '    BLOCK "040904B0"' <<<"$resources" || fail "no English (United States) string block"
grep -qx '    VALUE "Translation", 0x409, 1200' <<<"$resources" ||
  fail "translation is not English (United States), Unicode"

# The manifest, resource 1 of type 24, comes out as quoted rc strings.
manifest=$(awk '
  /^1 24( |$)/ { inside = 1; next }
  inside && /^END$/ { inside = 0 }
  inside && /^ *"/ {
    sub(/^ *"/, ""); sub(/"$/, ""); gsub(/""/, "\""); gsub(/\\n/, "\n"); gsub(/\\t/, "\t")
    printf "%s", $0
  }' <<<"$resources")
if [ -z "$manifest" ]; then
  fail "no manifest"
elif ! xmllint --noout - <<<"$manifest" 2>/dev/null; then
  # Windows refuses to start an exe whose manifest does not parse.
  fail "manifest is not well-formed XML"
else
  manifest_query() { xmllint --xpath "string($1)" - <<<"$manifest"; }
  element() { echo "//*[local-name()='$1']"; }
  while IFS='|' read -r query expected what; do
    actual=$(manifest_query "$query")
    [ "$actual" = "$expected" ] || fail "manifest: $what is '$actual', not '$expected'"
  done <<EOF
/*[local-name()='assembly']/*[local-name()='assemblyIdentity']/@version|$version|own version
/*[local-name()='assembly']/*[local-name()='assemblyIdentity']/@processorArchitecture|x86|processor of a 32-bit exe
$(element requestedExecutionLevel)/@level|asInvoker|execution level
$(element requestedExecutionLevel)/@uiAccess|false|uiAccess
$(element dependentAssembly)/*[@name='Microsoft.Windows.Common-Controls']/@version|6.0.0.0|Common Controls version
$(element dependentAssembly)/*[@name='Microsoft.Windows.Common-Controls']/@publicKeyToken|6595b64144ccf1df|Common Controls key
$(element dpiAware)|true|dpiAware
$(element dpiAwareness)|PerMonitorV2, System|dpiAwareness
EOF
  while read -r id windows; do
    [ "$(manifest_query "count($(element supportedOS)[@Id='$id'])")" = 1 ] ||
      fail "manifest does not declare $windows"
  done <<EOF
{e2011457-1546-43c5-a5fe-008deee3d3f0} Windows Vista
{35138b9a-5d96-4fbd-8e2d-a2440225f93a} Windows 7
{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38} Windows 8
{1f676c76-80e1-4239-95bb-83d0f6d0da78} Windows 8.1
{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a} Windows 10 and 11
EOF
fi

[ "$failures" -eq 0 ] || exit 1
echo "$exe: 32-bit GUI exe of $size bytes, imports $(tr '\n' ' ' <<<"$imports")with icon, version $version and manifest"
