#!/bin/sh
# Times a whole `kestrel-cli test` of a one-action plug-in on a fresh Wine
# prefix against `wc -l` of the prefix's three hives (system.reg, user.reg,
# userdef.reg), alternating the runs, and prints the medians and their ratio,
# each measured in this one run. The run starts, loads the three hives and the
# prefix's system facts, carries out one registry action and writes its log.
#
#   bench/test_run_vs_wc.sh [path/to/kestrel-cli] [runs]
#
# The prefix is built with tests/wine/make_prefix.sh (wineboot) in a temporary
# folder and removed at the end; set KESTREL_BENCH_PREFIX=DIR to build it in
# DIR instead, or to use the prefix already there.
set -eu
cd "$(dirname "$0")/.."
cli=${1:-build/bin/kestrel-cli}
runs=${2:-9}
[ -x "$cli" ] || { echo "no kestrel-cli at $cli (build it first)" >&2; exit 2; }
command -v python3 >/dev/null || { echo "needs python3" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/kestrel-bench-XXXXXX")
trap 'rm -rf "$work" "$work.home" "$work.env" "$work.log"' EXIT INT TERM
prefix=${KESTREL_BENCH_PREFIX:-$work/prefix}
if [ ! -s "$prefix/system.reg" ]; then
  echo "building a prefix in $prefix (wineboot) ..."
  sh tests/wine/make_prefix.sh "$prefix" >&2
  [ -s "$prefix/system.reg" ] || { echo "no prefix (is Wine installed?)" >&2; exit 2; }
fi

# One action, on a key every fresh prefix has: the run reads its values.
cat > "$work/one.cln" <<'CLN'
[Settings]
Description=One registry action
Provider=bench
Version=1.0
Encrypted=0
HIDEOPTION=0
[REG_OPTION]
0=Registry Actions<1>0
[REGISTRY]
0=DELKEY=HKEY_CURRENT_USER\Control Panel\Desktop
CLN

python3 - "$cli" "$prefix" "$work/one.cln" "$runs" <<'PY'
import os, statistics, sys, time

cli, prefix, plugin, runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
hives = [os.path.join(prefix, h) for h in ("system.reg", "user.reg", "userdef.reg")]

def run(argv):
    """Wall and CPU milliseconds of one run, its output discarded."""
    out = os.open(os.devnull, os.O_WRONLY)
    start = time.perf_counter()
    pid = os.posix_spawnp(argv[0], argv, dict(os.environ), file_actions=[(os.POSIX_SPAWN_DUP2, out, 1)])
    _, status, usage = os.wait4(pid, 0)
    wall = time.perf_counter() - start
    os.close(out)
    if status != 0:
        sys.exit("%s failed (status %d)" % (argv[0], status))
    return wall * 1e3, (usage.ru_utime + usage.ru_stime) * 1e3

test = [cli, "test", "--prefix", prefix, plugin]
wc = ["wc", "-l"] + hives
run(test), run(wc)  # warm the page cache for both
times = {"test": [], "wc": []}
for _ in range(runs):
    times["test"].append(run(test))
    times["wc"].append(run(wc))

def medians(name):
    return (statistics.median(t[0] for t in times[name]), statistics.median(t[1] for t in times[name]))

test_wall, test_cpu = medians("test")
wc_wall, wc_cpu = medians("wc")
size = sum(os.path.getsize(h) for h in hives)
print("hives: %.2f MB in all" % (size / 1e6))
print("kestrel-cli test : median %.2f ms wall, %.2f ms CPU over %d runs" % (test_wall, test_cpu, runs))
print("wc -l (3 hives)  : median %.2f ms wall, %.2f ms CPU over %d runs" % (wc_wall, wc_cpu, runs))
print("ratio            : %.2fx wall time (goal: 2.5x or less), %.2fx CPU time" %
      (test_wall / wc_wall, test_cpu / wc_cpu if wc_cpu else float("nan")))
print("load             : %s" % ", ".join("%.2f" % l for l in os.getloadavg()))
PY
