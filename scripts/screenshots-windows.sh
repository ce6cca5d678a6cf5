#!/bin/sh
# Screenshots of the Windows editor, kestrel.exe, running under Wine on a
# virtual X display (Xvfb), into docs/screenshots/:
#   windows_main_window.png  the main window with a plug-in loaded
#   windows_test_dialog.png  the test dialog after its test run, which on
#                            Windows reads the machine: here the Wine prefix,
#                            given the keys and files the plug-in names
#
#   scripts/screenshots-windows.sh [PROGRAMS [OUT]]
#
# PROGRAMS is a folder with kestrel.exe and its DLLs beside it: the package's
# files (build-windows/package/Kestrel, made by scripts/package.sh windows,
# the default) or an installed Kestrel. WINEPREFIX names a prefix to use as it
# is (with Kestrel installed in it, say); without it a new one is made and
# removed afterwards.
# Needs: wine, xvfb-run (xvfb), xdotool, xwd (x11-apps), xwdtopnm and pnmtopng
# (netpbm).
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
programs=$(cd "${1:-$root/build-windows/package/Kestrel}" && pwd)
out=$(mkdir -p "${2:-$root/docs/screenshots}" && cd "${2:-$root/docs/screenshots}" && pwd)
for tool in wine xvfb-run xdotool xwd xwdtopnm pnmtopng; do
  command -v "$tool" >/dev/null ||
    { echo "screenshots-windows: $tool not found (Debian: apt-get install wine xvfb xdotool x11-apps netpbm)" >&2; exit 2; }
done
[ -f "$programs/kestrel.exe" ] ||
  { echo "screenshots-windows: no kestrel.exe in $programs (scripts/package.sh windows makes it)" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/kestrel-wine-shots-XXXXXX")
if [ -z "${WINEPREFIX:-}" ]; then
  WINEPREFIX=$work/prefix
  own_prefix=1
else
  own_prefix=0
fi
export WINEPREFIX WINEDEBUG=-all
# Only this prefix's wineserver is stopped.
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT INT TERM

printf '%s\r\n' '[Settings]' \
  'Description=Removes the caches, logs and recent files of Example Editor' \
  'Provider=Kestrel authors' 'Version=1.2' 'HIDEOPTION=0' \
  '[REG_OPTION]' '0=Registry Actions<1>0,1' '1=Window layout<0>2' \
  '[REGISTRY]' \
  '0=DELVAL=HKEY_CURRENT_USER\Software\Example Editor\Recent,LastFile' \
  '1=DELKEY=HKEY_CURRENT_USER\Software\Example Editor\Cache' \
  '2=DELKEY=HKEY_CURRENT_USER\Software\Example Editor\Layout' \
  '[DISK_OPTION]' '0=File/Folder Actions<1>0' '1=Logs<1>1' \
  '[DISK]' \
  '0=%APPDATA%\Example Editor\Cache /E /R' \
  '1=%APPDATA%\Example Editor\Logs\*.log /S' >"$work/Example Editor.cln"

cat >"$work/session.sh" <<'EOF'
set -eu
work=$1 programs=$2 out=$3 own_prefix=$4
# Waits up to three minutes (a first start in a new prefix on a busy machine
# is slow) for a top-level window whose title matches $1.
window() {
  i=0
  while [ $i -lt 360 ]; do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) || true
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.5; i=$((i + 1))
  done
  echo "screenshots-windows: no window \"$1\" appeared" >&2
  return 1
}
shot() { xwd -silent -id "$1" | xwdtopnm 2>/dev/null | pnmtopng >"$out/$2"; echo "screenshots-windows: $out/$2"; }

if [ "$own_prefix" = 1 ]; then
  wine cmd /c exit >/dev/null 2>&1
  for value in 'Recent LastFile notes.txt' 'Recent Other todo.txt'; do
    set -- $value
    wine reg add "HKCU\\Software\\Example Editor\\$1" /v "$2" /d "$3" /f >/dev/null
  done
  wine reg add "HKCU\\Software\\Example Editor\\Cache\\Thumbs" /v Count /t REG_DWORD /d 3 /f >/dev/null
  wine reg add "HKCU\\Software\\Example Editor\\Layout" /f >/dev/null
  appdata=$(winepath -u "$(wine cmd /c echo %APPDATA% | tr -d '\r')")
  mkdir -p "$appdata/Example Editor/Cache/thumbs" "$appdata/Example Editor/Logs/2024"
  head -c 4000 /dev/zero >"$appdata/Example Editor/Cache/page1.bin"
  head -c 9000 /dev/zero >"$appdata/Example Editor/Cache/page2.bin"
  head -c 1500 /dev/zero >"$appdata/Example Editor/Cache/thumbs/t1.png"
  head -c 2500 /dev/zero >"$appdata/Example Editor/Logs/editor.log"
  head -c 700 /dev/zero >"$appdata/Example Editor/Logs/2024/march.log"
  printf '[x]\r\n' >"$appdata/Example Editor/Logs/settings.ini"
fi

# The plug-in in the user's documents, as an author keeps it.
documents=$(winepath -u "$(wine cmd /c echo %USERPROFILE% | tr -d '\r')")/Documents
mkdir -p "$documents"
cp "$work/Example Editor.cln" "$documents/"
wine "$programs/kestrel.exe" "$(winepath -w "$documents/Example Editor.cln")" >"$work/kestrel.log" 2>&1 &
main=$(window 'Example Editor\.cln - Kestrel')
sleep 3  # the first paint
shot "$main" windows_main_window.png
# No window manager: the window is given the keyboard directly; F5 is Test.
xdotool windowfocus --sync "$main"
sleep 1
xdotool key F5
dialog=$(window '^Test$')
sleep 8  # the run, then its totals
shot "$dialog" windows_test_dialog.png
EOF
xvfb-run -a -s "-screen 0 1280x900x24" sh "$work/session.sh" "$work" "$programs" "$out" "$own_prefix"
