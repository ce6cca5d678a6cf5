#!/bin/sh
# Builds the tests labelled threads (see tests/CMakeLists.txt) with
# ThreadSanitizer into build-tsan/ and runs them, the Qt ones offscreen:
#   ctest -L threads
# A failing test's output is shown; ctest's summary ends the run.
set -eu
cd "$(dirname "$0")/.."
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTREL_TSAN=ON \
  -DKESTREL_WERROR=ON -DKESTREL_BENCH=OFF >/dev/null
cmake --build build-tsan -j"$(nproc)" --target kestrel_threads_tests
mkdir -p build-tsan/xdg-runtime
# The Qt tests set their own options (with the suppressions of Qt's own races).
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan -L threads --output-on-failure
