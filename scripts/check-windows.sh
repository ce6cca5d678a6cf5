#!/bin/sh
# Compiles the portable platform code and the core (format, document, lint, test run
# engine) with mingw-w64, syntax only, so that they keep building for Windows:
# every source on its own, and one file that includes <windows.h> first and
# then every platform and core header, where a name that is a macro in
# <windows.h> breaks the build.
#
#   scripts/check-windows.sh [compiler]
set -eu
cd "$(dirname "$0")/.."
cxx=${1:-x86_64-w64-mingw32-g++-posix}
command -v "$cxx" >/dev/null || { echo "check-windows: $cxx not found (Debian: apt-get install mingw-w64)" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/kestrel-windows-XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
flags="-std=c++20 -fsyntax-only -Wall -Wextra -Wpedantic -Werror -Isrc"

{
  echo '#include <windows.h>'
  for header in src/platform/*.h src/format/*.h src/document/*.h src/lint/*.h src/testrun/*.h; do
    echo "#include \"${header#src/}\""
  done
} >"$work/windows_first.cpp"

failed=0
for source in "$work/windows_first.cpp" src/platform/*.cpp src/format/*.cpp src/document/*.cpp src/lint/*.cpp src/testrun/*.cpp; do
  if ! "$cxx" $flags "$source"; then
    echo "check-windows: $source does not compile for Windows" >&2
    failed=1
  fi
done
[ "$failed" = 0 ] && echo "check-windows: every platform and core source compiles with $cxx"
exit "$failed"
