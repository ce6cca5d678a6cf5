#!/bin/sh
# Installs what is missing, builds, and runs every test, the benchmarks' short
# runs (label bench) and the slow ones (label slow) included. For a quick loop
# while working: ctest --test-dir build -LE 'slow|bench'
set -eu
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh -DKESTREL_WERROR=ON -DKESTREL_TESTS=ON -DKESTREL_BENCH=ON
ctest --test-dir build --output-on-failure -j"$(nproc)"
