#!/bin/sh
# Cross-builds kestrel-cli.exe and the platform, core and command-line tests
# for 64-bit Windows with mingw-w64 into build-windows/ (the editor is not
# built: there is no Qt for mingw among Debian's packages). GoogleTest is
# built first from Debian's sources (/usr/src/googletest) with the same
# compiler. Extra arguments go to the configure step. Then:
#
#   ctest --test-dir build-windows     # runs the test programs under wine
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
out=$root/build-windows
toolchain=$root/cmake/mingw-w64.cmake
gtest_src=${KESTREL_GTEST_SOURCE:-/usr/src/googletest}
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

cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DKESTREL_GUI=OFF -DKESTREL_TESTS=ON -DKESTREL_BENCH=OFF -DKESTREL_WERROR=ON \
  -DGTest_DIR="$deps/lib/cmake/GTest" "$@" >/dev/null
cmake --build "$out" -j"$(nproc)"
