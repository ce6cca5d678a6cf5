#!/bin/sh
# Both worlds agree: a table of plug-ins is run against one Wine prefix twice,
# by the Linux kestrel-cli reading the prefix's files (--prefix P) and by
# kestrel-cli.exe under that prefix's Wine (WINEPREFIX=P wine kestrel-cli.exe
# test), which reads it through the Windows functions. The logs must be
# equal, except:
# - the "Testing:" line, which names the plug-in by a host path on one side
#   and a Windows path on the other;
# - the order of the entries of each action: Wine lists a folder in the
#   order the host gives, the Linux reader in its own, so the lines of each
#   action block are compared as sets (sorted).
# Expected differences, each with its reason, are listed in EXPECTED below.
#
#   agreement.sh LINUX_CLI WINDOWS_CLI WORK_DIR
# Exit status 77 (skipped) when a program or Wine is missing.
set -u
linux_cli=${1:?usage: agreement.sh LINUX_CLI WINDOWS_CLI WORK_DIR}
windows_cli=${2:?}
work=${3:?}
here=$(cd "$(dirname "$0")" && pwd)
for tool in "$linux_cli" "$windows_cli"; do
  [ -x "$tool" ] || [ -f "$tool" ] || { echo "agreement: $tool is not built: skipped"; exit 77; }
done
# Absolute: the Windows run starts in a folder of the prefix.
case $windows_cli in /*) ;; *) windows_cli=$(pwd)/$windows_cli ;; esac
command -v wine >/dev/null 2>&1 || { echo "agreement: wine is not installed: skipped"; exit 77; }

rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)
prefix=$work/prefix
sh "$here/../wine/make_prefix.sh" "$prefix" || exit 1
[ -d "$prefix" ] || { echo "agreement: no prefix: skipped"; exit 77; }
# LANG: Wine decodes host file names by the locale's character set, and the
# Linux reader takes them as UTF-8.
run() {
  env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$prefix.home" WINEPREFIX="$prefix" WINEDEBUG=-all LANG=C.UTF-8 \
    WINEDLLOVERRIDES="mscoree,mshtml=" timeout 300 "$@"
}

# The fixture: keys imported with Wine's regedit, files, folders, an INI
# file, names beyond ASCII.
c=$prefix/drive_c
user_dir=$(ls -d "$c"/users/*/AppData/Roaming | grep -v /Public/ | head -n 1)
mkdir -p "$c/KAgree/Sub/Deeper" "$c/KAgree/Ünï" "$c/KAgree/Empty" "$c/KAgree/Keep" "$user_dir/KAgree"
printf 12345 >"$c/KAgree/a.log"
printf x >"$c/KAgree/b.tmp"
printf 'keep' >"$c/KAgree/Keep/keep.log"
printf 'yy' >"$c/KAgree/Sub/c.log"
printf 'zzz' >"$c/KAgree/Sub/Deeper/d.log"
printf 'ü' >"$c/KAgree/Ünï/é.log"
mkdir -p "$c/KAgreeLinks/Real"
printf 'r' >"$c/KAgreeLinks/Real/r.log"
ln -s Real "$c/KAgreeLinks/LinkToReal"
ln -s Real/r.log "$c/KAgreeLinks/link.log"
head -c 3000 /dev/zero >"$user_dir/KAgree/big.log"
printf '[Recent]\r\nFile1=a\r\nFile2=b\r\n[Options]\r\nSize=1\r\n' >"$user_dir/KAgree/app.ini"
# Names Windows takes apart in its own way: a folder named like a device, one
# ending in a blank, one ending in a dot, INI files named like devices, two
# folders equal but for case; and the current folder of the Windows run, on C:.
p=$c/KAgreePaths
mkdir -p "$p/CON" "$p/sp " "$p/trail." "$p/Sub" "$p/dup" "$p/DUP" "$c/KAgreeCwd"
printf 1 >"$p/CON/a.log"
printf 22 >"$p/sp /c.log"
printf 333 >"$p/trail./x.log"
printf 4444 >"$p/Sub/s.log"
printf 5 >"$p/dup/lower.log"
printf 66 >"$p/DUP/upper.log"
for ini in a.ini CON.ini NUL com1.txt; do printf '[S]\r\nk=v\r\n' >"$p/$ini"; done
printf r >"$c/KAgreeCwd/incwd.kwroot"
printf r >"$c/atroot.kwroot"
printf '%s\r\n' 'Windows Registry Editor Version 5.00' '' \
  '[HKEY_CURRENT_USER\Software\KAgree]' '@="default"' '"Last"="x"' '"Count"=dword:00000007' \
  '"url1"="a"' '"url2"="b"' '"Café"="c"' \
  '[HKEY_CURRENT_USER\Software\KAgree\Recent]' '"File"="f"' \
  '[HKEY_CURRENT_USER\Software\KAgree\Ünï]' '"v"=hex:01,02' \
  '[HKEY_CURRENT_USER\Software\KAgree\tmp1]' '[HKEY_CURRENT_USER\Software\KAgree\tmp2\Inner]' \
  '[HKEY_LOCAL_MACHINE\Software\KAgree]' '"Machine"="m"' \
  '[HKEY_CURRENT_USER\Environment]' '"KAGREÉ"="C:\\KAgreePaths"' |
  iconv -f UTF-8 -t UTF-16LE | { printf '\377\376'; cat; } >"$work/fixture.reg"
run wine regedit /S "$work/fixture.reg" || { echo "agreement: regedit failed"; exit 1; }
run wineserver -w

# The plug-ins: every verb, every file/folder form, variables, INI actions.
plugin() {
  name=$1
  shift
  {
    printf '[Settings]\r\nDescription=%s\r\nProvider=agreement\r\nVersion=1\r\n' "$name"
    printf '[REG_OPTION]\r\n0=Registry<1>0,1,2,3,4,5\r\n[DISK_OPTION]\r\n0=Disk<1>0,1,2,3,4,5,6,7\r\n'
    for section in "$@"; do printf '%s\r\n' "$section"; done
  } >"$work/$name.cln"
}
plugin registry '[REGISTRY]' \
  '0=DELVAL=HKEY_CURRENT_USER\Software\KAgree,Last' \
  '1=DELVAL=HKCU\Software\KAgree,CAFÉ' \
  '2=DELLIST=HKEY_CURRENT_USER\Software\KAgree,url' \
  '3=DELKLIST=HKEY_CURRENT_USER\Software\KAgree,tmp' \
  '4=EMPTYKEY=HKEY_CURRENT_USER\Software\KAgree\Recent' \
  '5=DELKEY=HKEY_LOCAL_MACHINE\Software\KAgree'
plugin registry_doubled '[REGISTRY]' \
  '0=DELVAL=HKEY_CURRENT_USER\Software\KAgree\\Recent,File' \
  '1=EMPTYKEY=HKEY_CURRENT_USER\Software\\KAgree\Recent\\' \
  '2=DELKEY=HKEY_CURRENT_USER\\Software\KAgree'
plugin registry_missing '[REGISTRY]' \
  '0=DELVAL=HKEY_CURRENT_USER\Software\KAgree,Missing' \
  '1=DELKEY=HKEY_CURRENT_USER\Software\NoSuchKAgree' \
  '2=DELKEY=HKEY_CURRENT_USER\Software\KAgree\ünï'
plugin files '[DISK]' \
  '0=C:\KAgree\*.log' \
  '1=C:\KAgree\*.log|*.tmp /X:keep.log /S' \
  '2=C:\kagree\SUB /E' \
  '3=C:\KAgree\Sub /E /R' \
  '4=C:\KAgree\*.* /S /C' \
  '5=C:\KAgree\a.log' \
  '6=C:\KAgree\ÜNÏ\*.*' \
  '7=C:\KAgree\Missing\*.* /S'
plugin variables '[DISK]' \
  '0=%APPDATA%\KAgree\*.log /S' \
  '1=%WINDIR%\win.ini' \
  '2=%SystemRoot%\system.ini' \
  '3=%USERPROFILE%\AppData\Roaming\KAgree\big.log' \
  '4=%NoSuchVariable%\x.log' \
  '5=%ProgramFiles%\KAgree\*.*' \
  '6=%APPDATA%\KAgree /E' \
  '7=%TEMP%\KAgreeNone\*.*'
plugin links '[DISK]' \
  '0=C:\KAgreeLinks\*.* /S /C' \
  '1=C:\KAgreeLinks\link.log'
plugin ini '[DISK]' \
  '0=INIFILE=%APPDATA%\KAgree\app.ini|Recent' \
  '1=INIFILE=%APPDATA%\KAgree\app.ini|Options|Size' \
  '2=INIFILE=%APPDATA%\KAgree\app.ini|Recent|Missing' \
  '3=INIFILE=%APPDATA%\KAgree\missing.ini|Recent' \
  '4=INIFILE=%APPDATA%\KAgree\app.ini|NoSection'

plugin paths '[DISK]' \
  '0=C:\KAgreePaths\CON\*.log' \
  '1=C:\KAgreePaths\sp \*.log' \
  '2=C:\*.kwroot' \
  '3=C:\KAgreePaths\trail.\*.*' \
  '4=C:\KAgreePaths\Sub. /E' \
  '5=C:\KAgreePaths /E' \
  '6=C:\KAgreePaths\*.none /C' \
  '7=\\?\C:\KAgreePaths\trail.\*.log'
plugin paths_more '[DISK]' \
  '0=C:\KAgreePaths\Dup\*.log' \
  '1=\\.\C:\KAgreePaths\Sub\*.log' \
  '2=%kagreé%\Sub\*.log'
plugin paths_ini '[DISK]' \
  '0=INIFILE=C:\KAgreePaths\a.ini.|S' \
  '1=INIFILE=C:\KAgreePaths\CON.ini|S' \
  '2=INIFILE=\\?\C:\KAgreePaths\CON.ini|S' \
  '3=INIFILE=\\.\C:\KAgreePaths\a.ini|S|k' \
  '4=INIFILE=C:\KAgreePaths\NUL|S' \
  '5=INIFILE=C:\KAgreePaths\com1.txt|S|k' \
  '6=INIFILE=%kagreé%\a.ini |S|k'

# Expected differences, one line each: the plug-in, a pattern that every
# line that differs must match, and the reason, separated by ";". Anything else that differs
# fails the test. None is expected now: Wine shows a host's symbolic link to a
# folder as a reparse point, which the Windows reader lists and never enters,
# as the Linux reader does with the link.
EXPECTED=""

# The entries of each action as a set: every block from one "[" line to the
# next is sorted; the "Testing:" line goes.
normalize() {
  grep -v '^Testing: ' "$1" | awk '
    /^\[/ { flush(); print; next }
    { lines[n++] = $0 }
    function flush(  i) { if (n) { asort_lines(); for (i = 0; i < n; i++) print lines[i]; } n = 0 }
    function asort_lines(  i, j, t) {
      for (i = 1; i < n; i++) { t = lines[i]; for (j = i - 1; j >= 0 && lines[j] > t; j--) lines[j + 1] = lines[j]; lines[j + 1] = t }
    }
    END { flush() }'
}

failed=0
for cln in "$work"/*.cln; do
  name=$(basename "$cln" .cln)
  run "$linux_cli" test --prefix "$prefix" "$cln" >"$work/$name.linux.log" 2>"$work/$name.linux.err"
  linux_status=$?
  # From a current folder on C:, which "C:" alone must not stand for.
  (cd "$c/KAgreeCwd" && run wine "$windows_cli" test "Z:$(echo "$work/$name.cln" | tr / '\\')" \
    >"$work/$name.windows.log" 2>"$work/$name.windows.err")
  windows_status=$?
  normalize "$work/$name.linux.log" >"$work/$name.linux.sorted"
  normalize "$work/$name.windows.log" >"$work/$name.windows.sorted"
  if [ "$linux_status" != 0 ] || [ "$windows_status" != 0 ]; then
    echo "agreement: $name: exit status $linux_status on Linux, $windows_status on Windows"
    cat "$work/$name.linux.err" "$work/$name.windows.err"
    failed=1
  elif ! diff -u "$work/$name.linux.sorted" "$work/$name.windows.sorted" >"$work/$name.diff"; then
    expected=$(echo "$EXPECTED" | grep "^$name;")
    pattern=$(echo "$expected" | cut -d';' -f2)
    if [ -n "$expected" ] && ! grep '^[-+][^-+]' "$work/$name.diff" | grep -Eqv "$pattern"; then
      echo "agreement: $name differs as expected: $(echo "$expected" | cut -d';' -f3)"
    else
      echo "agreement: $name: the logs differ (- Linux, + Windows):"
      cat "$work/$name.diff"
      failed=1
    fi
  elif [ "$name" != registry_missing ] && ! grep -q '^	Deleted ' "$work/$name.linux.log"; then
    # Equal logs that list nothing would prove nothing.
    echo "agreement: $name: neither log lists anything"
    failed=1
  else
    echo "agreement: $name: equal ($(grep -c '^	Deleted ' "$work/$name.linux.log") entries)"
  fi
done
run wineserver -k >/dev/null 2>&1
[ "$failed" = 0 ] && rm -rf "$work"
exit "$failed"
