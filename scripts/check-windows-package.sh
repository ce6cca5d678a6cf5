#!/bin/sh
# Tries the Windows installer as a user would, under Wine in a new prefix:
# installs it silently (/S), checks the files, the Start-menu entry and the
# .cln file type, test-runs a plug-in with the installed kestrel-cli.exe,
# opens the installed kestrel.exe on a virtual X display (screenshots into
# OUT, by scripts/screenshots-windows.sh), then uninstalls silently and checks
# that nothing of it is left.
#
#   scripts/check-windows-package.sh [SETUP.EXE [OUT]]
#
# Default: the installer scripts/package.sh windows wrote into dist/; OUT
# defaults to build-windows/installed-screenshots.
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
version=$(sed -n 's/^project(kestrel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
setup=${1:-$root/dist/kestrel-$version-windows-x64-setup.exe}
out=${2:-$root/build-windows/installed-screenshots}
[ -f "$setup" ] || { echo "check-windows-package: no $setup (scripts/package.sh windows makes it)" >&2; exit 2; }
command -v wine >/dev/null || { echo "check-windows-package: wine not found" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/kestrel-package-check-XXXXXX")
export WINEPREFIX="$work/prefix" WINEDEBUG=-all
# Only this prefix's wineserver is stopped.
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT INT TERM
fail() { echo "check-windows-package: FAILED: $*" >&2; exit 1; }
step() { echo "check-windows-package: $*"; }

wine cmd /c exit >/dev/null 2>&1
installed="$WINEPREFIX/drive_c/Program Files/Kestrel"
step "installing silently: $(basename "$setup") /S"
wine "$setup" /S
wineserver -w
for file in kestrel.exe kestrel-cli.exe uninstall.exe Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll libstdc++-6.dll \
            libgcc_s_seh-1.dll libwinpthread-1.dll platforms/qwindows.dll styles/qwindowsvistastyle.dll qt.conf; do
  [ -f "$installed/$file" ] || fail "$file is not installed"
done
[ -f "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Kestrel.lnk" ] ||
  fail "no Start-menu entry"
query() { wine reg query "$1" /ve 2>/dev/null | tr -d '\r' | sed -n 's/.*REG_SZ[[:space:]]*//p'; }
[ "$(query 'HKLM\Software\Classes\.cln')" = Kestrel.Plugin ] || fail ".cln is not Kestrel's file type"
case $(query 'HKLM\Software\Classes\Kestrel.Plugin\shell\open\command') in
  *'Kestrel\kestrel.exe" "%1"') ;;
  *) fail ".cln files do not open in kestrel.exe" ;;
esac
case $(query 'HKLM\Software\Classes\Kestrel.Plugin\DefaultIcon') in
  *'Kestrel\kestrel.ico') ;;
  *) fail ".cln files have not Kestrel's icon" ;;
esac
step "installed: programs, DLLs, Start-menu entry, .cln file type"

# A plug-in run by the installed kestrel-cli.exe against this machine.
wine reg add 'HKCU\Software\Kestrel Package Check\Cache' /v Size /d 1 /f >/dev/null
printf '%s\r\n' '[Settings]' 'Description=package check' '[REG_OPTION]' '0=Registry Actions<1>0' \
  '[REGISTRY]' '0=DELKEY=HKEY_CURRENT_USER\Software\Kestrel Package Check\Cache' >"$work/check.cln"
log=$(wine "$installed/kestrel-cli.exe" test "$(winepath -w "$work/check.cln")" | tr -d '\r') ||
  fail "kestrel-cli.exe test failed: $log"
case $log in
  *'Deleted Key: Hkey_Current_User\Software\Kestrel Package Check\Cache'*) ;;
  *) echo "$log" >&2; fail "the installed kestrel-cli.exe did not find the key" ;;
esac
step "the installed kestrel-cli.exe test-ran a plug-in"

# The prefix's processes so far ran without a display; the editor's session
# starts afresh on the virtual one.
wineserver -k 2>/dev/null || true
scripts/screenshots-windows.sh "$installed" "$out" >/dev/null
step "the installed kestrel.exe opened its window: $out/windows_main_window.png"

step "uninstalling silently: uninstall.exe /S"
wine "$installed/uninstall.exe" /S
wineserver -w  # the uninstaller runs from a copy of itself and returns at once
[ ! -e "$installed" ] || fail "$(find "$installed" | head -5) left after uninstalling"
[ ! -e "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Kestrel.lnk" ] ||
  fail "the Start-menu entry is left"
wine reg query 'HKLM\Software\Classes\Kestrel.Plugin' >/dev/null 2>&1 && fail "the .cln file type is left"
wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kestrel' >/dev/null 2>&1 &&
  fail "the uninstall entry is left"
step "uninstalled: no files, no Start-menu entry, no file type left"
