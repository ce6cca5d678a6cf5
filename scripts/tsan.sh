#!/bin/sh
# Builds the Qt tests of the threaded test run with ThreadSanitizer into
# build-tsan/ and runs them offscreen: the dialog with its worker thread,
# the Test command running the real test run on a fixture prefix, and the
# Problems list checked on its own thread; then the platform tests that
# involve threads: a large hive parsed while its file is read, and a loaded
# tree first read from several threads; and the folder walks that list ahead
# on a second thread.
set -eu
cd "$(dirname "$0")/.."
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTREL_TSAN=ON \
  -DKESTREL_WERROR=ON -DKESTREL_BENCH=OFF >/dev/null
targets="test_run_dialog test_saved_plugin_test test_problems_list"
# shellcheck disable=SC2086
cmake --build build-tsan -j"$(nproc)" --target $targets kestrel_platform_tests kestrel_testrun_tests
mkdir -p build-tsan/xdg-runtime
passed=0
failed=0
for target in $targets; do
  if QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$PWD/build-tsan/xdg-runtime" \
    TSAN_OPTIONS="halt_on_error=1 suppressions=$PWD/tests/gui/tsan.supp" \
    "build-tsan/bin/$target" >"build-tsan/$target.log" 2>&1; then
    passed=$((passed + 1))
  else
    echo "tsan $target: FAILED; last lines of build-tsan/$target.log:"
    tail -n 60 "build-tsan/$target.log"
    failed=$((failed + 1))
  fi
done
# Runs the tests of one core test program that `filter` picks.
run_core() {
  if TSAN_OPTIONS=halt_on_error=1 "build-tsan/bin/$1" --gtest_filter="$2" >"build-tsan/$1.log" 2>&1; then
    passed=$((passed + 1))
  else
    echo "tsan $1: FAILED; last lines of build-tsan/$1.log:"
    tail -n 60 "build-tsan/$1.log"
    failed=$((failed + 1))
  fi
}
run_core kestrel_platform_tests 'WineHive.*:RegNodeChildren.*:PrefixRegistry.*'
run_core kestrel_testrun_tests '*FolderWalks*'
echo "tsan: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
