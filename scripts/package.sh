#!/bin/sh
# Makes the installable packages in dist/:
#   kestrel_<version>_amd64.deb              Debian 12 (dpkg-deb; Depends from dpkg-shlibdeps)
#   kestrel-<version>-windows-x64-setup.exe  Windows installer (NSIS)
#   kestrel-<version>-windows-x64.zip        the same files, to unpack and run
#
#   scripts/package.sh          # both systems
#   scripts/package.sh deb      # only the .deb
#   scripts/package.sh windows  # only the Windows installer and zip
#
# The Windows packages need the editor built for Windows, which needs Qt for
# Windows: scripts/build-windows.sh builds it (scripts/build-qt-windows.sh,
# about half an hour to an hour the first time, then cached).
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
what=${1:-all}
version=$(sed -n 's/^project(kestrel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
dist=$root/dist
mkdir -p "$dist"
jobs=${JOBS:-$(nproc)}

make_deb() {
  for tool in dpkg-deb dpkg-shlibdeps fakeroot; do
    command -v "$tool" >/dev/null || { echo "package: $tool not found (Debian: apt-get install dpkg-dev fakeroot)" >&2; exit 2; }
  done
  build=$root/build-package
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DKESTREL_TESTS=OFF -DKESTREL_BENCH=OFF ${KESTREL_PACKAGE_CMAKE_ARGS:-} >/dev/null
  cmake --build "$build" -j"$jobs" --target kestrel kestrel-cli
  stage=$build/deb
  rm -rf "$stage"
  DESTDIR=$stage cmake --install "$build" --strip >/dev/null

  # Manual pages from the programs' own help.
  man=$stage/usr/share/man/man1
  mkdir -p "$man"
  cli_help=$("$build/bin/kestrel-cli" --help)
  test_help=$("$build/bin/kestrel-cli" test --help)
  {
    printf '.TH KESTREL-CLI 1 "" "kestrel %s" "User Commands"\n' "$version"
    printf '.SH NAME\nkestrel-cli \\- test-run, check and normalise cleaner plug-ins\n'
    printf '.SH DESCRIPTION\n.nf\n'
    printf '%s\n\n%s\n' "$cli_help" "$test_help" | sed 's/\\/\\e/g; s/^\./\\\&./; s/^'"'"'/\\\&'"'"'/'
    printf '.fi\n.SH SEE ALSO\nkestrel(1)\n'
  } | gzip -9n >"$man/kestrel-cli.1.gz"
  {
    printf '.TH KESTREL 1 "" "kestrel %s" "User Commands"\n' "$version"
    printf '.SH NAME\nkestrel \\- editor of cleaner plug-ins (.cln files)\n'
    printf '.SH SYNOPSIS\n.B kestrel\n[\\fIFILE\\fR]\n'
    printf '.SH DESCRIPTION\n'
    printf 'Opens FILE, a cleaner plug-in, or a new one, in the editor window: its header, its\n'
    printf 'registry and file/folder actions and their groups. The Test command runs the saved\n'
    printf 'plug-in read-only against a Wine prefix ($WINEPREFIX, else ~/.wine, or the one chosen\n'
    printf 'in the Test menu) and lists what it would delete.\n'
    printf '.SH SEE ALSO\nkestrel-cli(1)\n'
  } | gzip -9n >"$man/kestrel.1.gz"

  doc=$stage/usr/share/doc/kestrel
  mkdir -p "$doc"
  cp packaging/debian/copyright "$doc/copyright"
  {
    printf 'kestrel (%s) unstable; urgency=medium\n\n  * Package built from the project'"'"'s sources.\n\n' "$version"
    printf ' -- Kestrel developers <kestrel@kestrel.invalid>  %s\n' "$(date -R -d @"${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}")"
  } | gzip -9n >"$doc/changelog.gz"

  # Depends from the libraries the programs link, as dpkg-shlibdeps finds them.
  mkdir -p "$stage/DEBIAN" "$build/debian-control/debian"
  printf 'Source: kestrel\n\nPackage: kestrel\nArchitecture: amd64\n' >"$build/debian-control/debian/control"
  depends=$(cd "$build/debian-control" && dpkg-shlibdeps -O "$stage/usr/bin/kestrel" "$stage/usr/bin/kestrel-cli" 2>/dev/null |
            sed -n 's/^shlibs:Depends=//p')
  size=$(du -sk --exclude=DEBIAN "$stage" | cut -f1)
  cat >"$stage/DEBIAN/control" <<EOF
Package: kestrel
Version: $version
Architecture: amd64
Maintainer: Kestrel developers <kestrel@kestrel.invalid>
Installed-Size: $size
Depends: $depends
Section: devel
Priority: optional
Homepage: https://kestrel.invalid/
Description: editor and read-only test runner for cleaner plug-ins
 Kestrel creates and edits cleaner plug-ins (.cln files): the header, the
 registry actions, the file and folder actions and the groups that switch
 them on and off. Its test run is a strictly read-only dry run that walks the
 registry and the disk of a Wine prefix as the cleaner would, and lists every
 key, value, file, folder and INI entry it would delete, with totals.
 .
 kestrel is the editor (Qt); kestrel-cli runs the same test, checks and
 normalises plug-ins from the command line.
EOF
  find "$stage" -type d -exec chmod 755 {} +
  find "$stage/usr/share" -type f -exec chmod 644 {} +
  out=$dist/kestrel_${version}_amd64.deb
  fakeroot dpkg-deb -Zxz --build "$stage" "$out" >/dev/null
  echo "package: $out"
  if command -v lintian >/dev/null; then
    lintian --fail-on error "$out" || { echo "package: lintian found errors in $out" >&2; exit 1; }
  fi
}

make_windows() {
  command -v makensis >/dev/null || { echo "package: makensis not found (Debian: apt-get install nsis)" >&2; exit 2; }
  command -v zip >/dev/null || { echo "package: zip not found (Debian: apt-get install zip)" >&2; exit 2; }
  qt=${KESTREL_QT_WINDOWS:-$(scripts/build-qt-windows.sh)}
  build=${KESTREL_WINDOWS_BUILD:-$root/build-windows}
  KESTREL_WINDOWS_BUILD=$build KESTREL_QT_WINDOWS=$qt KESTREL_WINDOWS_TARGETS="kestrel kestrel-cli" \
    scripts/build-windows.sh
  stage=$build/package/Kestrel
  rm -rf "$build/package"
  mkdir -p "$stage/platforms" "$stage/styles" "$stage/imageformats"
  strip_exe=x86_64-w64-mingw32-strip
  for exe in kestrel.exe kestrel-cli.exe; do
    cp "$build/bin/$exe" "$stage/"
    $strip_exe "$stage/$exe"
  done
  # Qt beside the programs, and the compiler's run time Qt's DLLs need.
  for dll in Qt6Core Qt6Gui Qt6Widgets; do cp "$qt/bin/$dll.dll" "$stage/"; done
  cp "$qt/plugins/platforms/qwindows.dll" "$stage/platforms/"
  cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$stage/styles/"
  # Qt's reader of .ico images, where this Qt has it.
  [ -f "$qt/plugins/imageformats/qico.dll" ] && cp "$qt/plugins/imageformats/qico.dll" "$stage/imageformats/"
  runtime=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")
  for dll in libstdc++-6.dll libgcc_s_seh-1.dll; do cp "$runtime/$dll" "$stage/"; done
  cp /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll "$stage/"
  # Debian's copies carry their debugging symbols (libstdc++ 23 MB of 25).
  for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do $strip_exe --strip-unneeded "$stage/$dll"; done
  cp resources/icons/kestrel.ico "$stage/"
  printf '[Paths]\nPrefix = .\nPlugins = .\n' >"$stage/qt.conf"
  # Every DLL a program or plug-in of the stage imports is in the stage or is
  # Windows' own: a DLL forgotten here would stop the editor at its start.
  missing=$(find "$stage" -name '*.exe' -o -name '*.dll' | while read -r binary; do
    x86_64-w64-mingw32-objdump -p "$binary" | sed -n 's/^\tDLL Name: //p' | while read -r dll; do
      [ -f "$stage/$dll" ] && continue
      case $dll in Qt6*|lib*) echo "$(basename "$binary") needs $dll" ;; esac
    done
  done)
  [ -z "$missing" ] || { echo "package: missing from the Windows package:"; echo "$missing"; exit 1; } >&2

  out=$dist/kestrel-$version-windows-x64-setup.exe
  makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DOUTFILE="$out" packaging/windows/kestrel.nsi
  echo "package: $out"
  zip_out=$dist/kestrel-$version-windows-x64.zip
  rm -f "$zip_out"
  (cd "$build/package" && zip -qr9 "$zip_out" Kestrel)
  echo "package: $zip_out"
}

case $what in
  deb) make_deb ;;
  windows) make_windows ;;
  all) make_deb; make_windows ;;
  *) echo "usage: scripts/package.sh [deb|windows]" >&2; exit 2 ;;
esac
