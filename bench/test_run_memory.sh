#!/bin/sh
# Peak memory of `kestrel-cli test` over trees of 100,000 and 1,000,000 files
# (100 files to a folder), with a plug-in that walks each tree twice (an
# empty-path action and a *.* /S action: two log lines per file). The log is
# written as it is made, so the peak should not grow with the tree; the
# ratio of the two peaks is printed.
#
#   bench/test_run_memory.sh [path/to/kestrel-cli]
#
# The trees are built once in a temporary folder and removed at the end; set
# KESTREL_BENCH_TREE=DIR to build them in DIR instead and keep them.
set -eu
cd "$(dirname "$0")/.."
cli=${1:-build/bin/kestrel-cli}
[ -x "$cli" ] || { echo "no kestrel-cli at $cli (build it first)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (GNU time)" >&2; exit 2; }

if [ -n "${KESTREL_BENCH_TREE:-}" ]; then
  work=$KESTREL_BENCH_TREE
  mkdir -p "$work"
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/kestrel-bench-XXXXXX")
  trap 'rm -rf "$work"' EXIT INT TERM
fi

cat > "$work/memory.cln" <<'CLN'
[Settings]
Description=Walks the tree twice
Provider=bench
Version=1.0
Encrypted=0
HIDEOPTION=0
[DISK_OPTION]
0=File/Folder Actions<1>0,1
[DISK]
0=C:\files /E
1=C:\files\*.* /S
CLN

peak() {
  prefix="$work/prefix-$1"
  if [ ! -d "$prefix/drive_c/files" ]; then
    mkdir -p "$prefix/dosdevices" "$prefix/drive_c"
    ln -sfn ../drive_c "$prefix/dosdevices/c:"
    echo "building a tree of $1 files ..." >&2
    python3 - "$prefix/drive_c/files.part" "$1" <<'PY'
import os, sys
root, files = sys.argv[1], int(sys.argv[2])
for folder in range(files // 100):
    d = os.path.join(root, "f%03d" % (folder // 1000), "g%03d" % (folder % 1000))
    os.makedirs(d)
    for i in range(100):
        open(os.path.join(d, "file%03d.dat" % i), "wb").close()
PY
    mv "$prefix/drive_c/files.part" "$prefix/drive_c/files"
  fi
  lines=$("$cli" test --prefix "$prefix" "$work/memory.cln" | wc -l)
  /usr/bin/time -f '%M' -o "$work/time.out" "$cli" test --prefix "$prefix" "$work/memory.cln" > /dev/null
  kb=$(cat "$work/time.out")
  echo "$1 files, $lines log lines: peak ${kb} KB" >&2
  echo "$kb"
}

small=$(peak 100000)
large=$(peak 1000000)
awk -v a="$large" -v b="$small" 'BEGIN { printf "peak at 1,000,000 files: %.1f MB, %.2fx the peak at 100,000 (goal: < 32 MB, flat)\n", a / 1024, a / b }'
echo "load:$(uptime | sed "s/.*load average: *//")"
