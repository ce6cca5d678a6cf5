#!/bin/sh
# Cross-builds Kestrel for 64-bit Windows with mingw-w64 into build-windows/:
# kestrel-cli.exe, the editor kestrel.exe and their tests. The editor needs Qt
# built for Windows: scripts/build-qt-windows.sh makes it once from Debian's
# source (half an hour to an hour) and keeps it in a cache; later builds find
# it there. GoogleTest is built first from Debian's sources
# (/usr/src/googletest) with the same compiler. Extra arguments go to the
# configure step. Then:
#
#   ctest --test-dir build-windows     # runs the test programs under wine
#
# KESTREL_WINDOWS_EDITOR=OFF builds kestrel-cli.exe and its tests only, with
# no Qt. KESTREL_QT_WINDOWS=DIR takes a Qt for Windows already built there
# instead of the cached one. KESTREL_WINDOWS_TARGETS="kestrel kestrel-cli"
# builds only those targets (the packages need no tests).
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
out=${KESTREL_WINDOWS_BUILD:-$root/build-windows}
toolchain=$root/cmake/mingw-w64.cmake
gtest_src=${KESTREL_GTEST_SOURCE:-/usr/src/googletest}
editor=${KESTREL_WINDOWS_EDITOR:-ON}
command -v x86_64-w64-mingw32-g++-posix >/dev/null ||
  { echo "build-windows: x86_64-w64-mingw32-g++-posix not found (Debian: apt-get install mingw-w64)" >&2; exit 2; }
[ -f "$gtest_src/CMakeLists.txt" ] ||
  { echo "build-windows: no GoogleTest sources in $gtest_src (Debian: apt-get install googletest)" >&2; exit 2; }

deps=$out/deps
if [ ! -f "$deps/lib/cmake/GTest/GTestConfig.cmake" ]; then
  cmake -S "$gtest_src" -B "$out/googletest" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$deps" \
    -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON -Dgtest_disable_pthreads=OFF >/dev/null
  cmake --build "$out/googletest" -j"$(nproc)"
  cmake --install "$out/googletest" >/dev/null
fi

if [ "$editor" = OFF ]; then
  set -- -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DKESTREL_GUI=OFF "$@"
  used_toolchain=$toolchain
else
  qt=${KESTREL_QT_WINDOWS:-$(scripts/build-qt-windows.sh)}
  # Qt's toolchain file finds Qt's packages for the Windows target and the
  # host's tools (moc, uic, rcc), then loads ours.
  used_toolchain=$qt/lib/cmake/Qt6/qt.toolchain.cmake
  set -- -DCMAKE_TOOLCHAIN_FILE="$used_toolchain" -DQT_CHAINLOAD_TOOLCHAIN_FILE="$toolchain" \
    -DKESTREL_GUI=ON "$@"
fi
# A toolchain is fixed when a build folder is first configured: another one
# needs a fresh configure.
if [ -f "$out/CMakeCache.txt" ] && ! grep -qx "CMAKE_TOOLCHAIN_FILE:FILEPATH=$used_toolchain" "$out/CMakeCache.txt"; then
  rm -rf "$out/CMakeCache.txt" "$out/CMakeFiles"
fi
cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKESTREL_TESTS=ON -DKESTREL_BENCH=OFF -DKESTREL_WERROR=ON \
  -DGTest_DIR="$deps/lib/cmake/GTest" "$@" >/dev/null
# shellcheck disable=SC2086 # a list of target names
cmake --build "$out" -j"${JOBS:-$(nproc)}" ${KESTREL_WINDOWS_TARGETS:+--target $KESTREL_WINDOWS_TARGETS}
