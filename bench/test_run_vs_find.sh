#!/bin/sh
# Times `kestrel-cli test` against `find` over the same tree of 200,020 files
# in 20,000 folders, alternating the runs, and prints the medians and their
# ratios, each measured in this one run:
#   walk   a `*.* /S` action (reports the 180,020 names holding a dot) against
#          `find DIR -printf '%s %p\n'`, once with every folder listed on the
#          run's own thread (--one-thread) and once as it runs by default,
#          with a second thread listing the folders ahead of the walk;
#   few    a `*.dmp /S` action that matches 20 files against
#          `find DIR -name '*.dmp'`;
# then the walk's peak memory.
#
#   bench/test_run_vs_find.sh [--busy] [path/to/kestrel-cli] [runs]
#
# With --busy every core is kept busy meanwhile by a niced endless loop (as
# by compilers an author runs beside the editor), and the walk is also timed
# by default against --one-thread: listing ahead must never cost the author
# time, however little of a core its second thread gets.
#
# The tree is built once in a temporary folder and removed at the end; set
# KESTREL_BENCH_TREE=DIR to build it in DIR instead and keep it for later runs.
set -eu
cd "$(dirname "$0")/.."
busy=0
if [ "${1:-}" = "--busy" ]; then
  busy=1
  shift
fi
cli=${1:-build/bin/kestrel-cli}
runs=${2:-5}
[ -x "$cli" ] || { echo "no kestrel-cli at $cli (build it first)" >&2; exit 2; }

# The loops of --busy, ended by their ids when the script ends.
loops=""
stop_loops() {
  for pid in $loops; do kill "$pid" 2>/dev/null || true; done
  loops=""
}
if [ -n "${KESTREL_BENCH_TREE:-}" ]; then
  work=$KESTREL_BENCH_TREE
  mkdir -p "$work"
  trap 'stop_loops' EXIT
  trap 'exit 130' INT TERM
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/kestrel-bench-XXXXXX")
  trap 'stop_loops; rm -rf "$work"' EXIT
  trap 'exit 130' INT TERM
fi

# A prefix whose drive C: holds the tree: 200 folders of 99 subfolders each
# (20,000 folders), 10 files in every folder (200,000 files), and one
# crash-NN.dmp in 20 of the top folders.
tree="$work/prefix/drive_c/bench"
if [ ! -d "$tree" ]; then
  mkdir -p "$work/prefix/dosdevices" "$work/prefix/drive_c"
  ln -sfn ../drive_c "$work/prefix/dosdevices/c:"
  echo "building the tree in $tree ..."
  python3 - "$tree.part" <<'PY'
import os, sys
root = sys.argv[1]
names = ["readme.txt", "data.bin", "cache.tmp", "trace.log", "Image.PNG",
         "notes.doc", "x.ini", "settings.xml", "a", "Long file name with spaces.dat"]
for top in range(200):
    top_dir = os.path.join(root, "folder%03d" % top)
    for d in [top_dir] + [os.path.join(top_dir, "sub%02d" % s) for s in range(99)]:
        os.makedirs(d)
        for i, n in enumerate(names):
            with open(os.path.join(d, n), "wb") as f:
                f.write(b"x" * (i * 37))
    if top % 10 == 0:
        with open(os.path.join(top_dir, "crash-%02d.dmp" % (top // 10)), "wb") as f:
            f.write(b"d" * top)
PY
  mv "$tree.part" "$tree"
fi

plugin() {
  cat > "$work/$1.cln" <<CLN
[Settings]
Description=Walks the benchmark tree
Provider=bench
Version=1.0
Encrypted=0
HIDEOPTION=0
[DISK_OPTION]
0=File/Folder Actions<1>0
[DISK]
0=$2
CLN
}
plugin walk 'C:\bench\*.* /S'
plugin few 'C:\bench\*.dmp /S'

cli_walk1="'$cli' test --one-thread --prefix '$work/prefix' '$work/walk.cln' > /dev/null"
cli_walk="'$cli' test --prefix '$work/prefix' '$work/walk.cln' > /dev/null"
find_walk="find '$tree' -printf '%s %p\n' > /dev/null"
cli_few="'$cli' test --prefix '$work/prefix' '$work/few.cln' > /dev/null"
find_few="find '$tree' -name '*.dmp' > /dev/null"

# Appends "wall user+system" in milliseconds for one run of a shell command.
timed() {
  if [ -x /usr/bin/time ]; then
    /usr/bin/time -f '%e %U %S' -o "$work/time.out" sh -c "$1"
    awk '{ printf "%d %d\n", $1 * 1000, ($2 + $3) * 1000 }' "$work/time.out" >> "$2"
  else
    t0=$(date +%s%N); sh -c "$1"; t1=$(date +%s%N)
    echo "$(( (t1 - t0) / 1000000 )) 0" >> "$2"
  fi
}
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Warm the caches, and check the runs see the whole tree.
lines=$("$cli" test --prefix "$work/prefix" "$work/walk.cln" | grep -c "Deleted File: " || true)
echo "*.* run reports $lines file lines (expected 180020)"
lines=$("$cli" test --one-thread --prefix "$work/prefix" "$work/walk.cln" | grep -c "Deleted File: " || true)
echo "*.* run on one thread reports $lines file lines (expected 180020)"
lines=$("$cli" test --prefix "$work/prefix" "$work/few.cln" | grep -c "Deleted File: " || true)
echo "*.dmp run reports $lines file lines (expected 20)"
sh -c "$find_walk"

if [ "$busy" = 1 ]; then
  cores=$(nproc 2>/dev/null || echo 2)
  i=0
  while [ "$i" -lt "$cores" ]; do
    nice -n 10 sh -c 'while :; do :; done' &
    loops="$loops $!"
    i=$((i + 1))
  done
  echo "busy machine     : $cores niced busy loops running"
fi

for f in cli_walk1 cli_walk find_walk cli_few find_few; do : > "$work/$f.times"; done
i=0
while [ "$i" -lt "$runs" ]; do
  timed "$cli_walk1" "$work/cli_walk1.times"
  timed "$cli_walk" "$work/cli_walk.times"
  timed "$find_walk" "$work/find_walk.times"
  timed "$cli_few" "$work/cli_few.times"
  timed "$find_few" "$work/find_few.times"
  i=$((i + 1))
done

# Prints the medians of a pair and their ratio.
report() {
  a_wall=$(cut -d' ' -f1 < "$work/$2.times" | median)
  a_cpu=$(cut -d' ' -f2 < "$work/$2.times" | median)
  b_wall=$(cut -d' ' -f1 < "$work/$4.times" | median)
  b_cpu=$(cut -d' ' -f2 < "$work/$4.times" | median)
  echo "$1"
  echo "  kestrel-cli test : median ${a_wall} ms wall, ${a_cpu} ms CPU over $runs runs"
  echo "  $3 : median ${b_wall} ms wall, ${b_cpu} ms CPU over $runs runs"
  awk -v a="$a_wall" -v b="$b_wall" -v goal="$5" \
    'BEGIN { printf "  ratio            : %.2fx wall time (goal: %s or less)\n", a / b, goal }'
  if [ "$b_cpu" -gt 0 ]; then
    awk -v a="$a_cpu" -v b="$b_cpu" 'BEGIN { printf "                     %.2fx CPU time\n", a / b }'
  fi
}
report "*.* /S over 200,020 files, one thread (--one-thread)" cli_walk1 "find -printf   " find_walk 0.75x
report "*.* /S over 200,020 files, folders listed ahead on a second thread" cli_walk "find -printf   " find_walk 0.5x
report "*.dmp /S, 20 matches" cli_few "find -name     " find_few 0.6x
walk1=$(cut -d' ' -f1 < "$work/cli_walk1.times" | median)
walk=$(cut -d' ' -f1 < "$work/cli_walk.times" | median)
awk -v a="$walk" -v b="$walk1" \
  'BEGIN { printf "default walk against --one-thread: %.2fx wall time (goal: 1.00x or less)\n", a / b }'
stop_loops

if [ -x /usr/bin/time ]; then
  /usr/bin/time -f '%M' -o "$work/time.out" sh -c "$cli_walk"
  echo "peak memory      : $(cat "$work/time.out") KB (kestrel-cli test, *.* /S)"
fi
echo "load             :$(uptime | sed "s/.*load average: *//")"
