#!/bin/sh
# Peak memory and CPU time of `kestrel-cli lint` against `kestrel-cli test` on
# the same plug-in of 1,000,000 actions, tested against an empty prefix, in two
# cases: a sound plug-in (half registry, half file/folder, every one named by
# a group line of 100 members), and one with a problem on every action (the
# same actions in no group: a warning each, and a run that evaluates nothing).
# Checking a plug-in should cost about what running it costs: the lint/test
# ratios of each case are printed (goal: at most 2 each).
#
#   bench/lint_vs_test.sh [path/to/kestrel-cli] [actions]
set -eu
cd "$(dirname "$0")/.."
cli=${1:-build/bin/kestrel-cli}
actions=${2:-1000000}
[ -x "$cli" ] || { echo "no kestrel-cli at $cli (build it first)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (GNU time)" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/kestrel-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
mkdir -p "$work/prefix/dosdevices"

python3 - "$work" "$actions" <<'PY'
import sys
work, actions = sys.argv[1], int(sys.argv[2])
per_kind = actions // 2
header = ["[Settings]", "Description=Benchmark plug-in", "Provider=bench", "Version=1.0", "Encrypted=0",
          "HIDEOPTION=0"]
registry = ["[REGISTRY]"] + ["%d=DELVAL=HKEY_CURRENT_USER\\Software\\Bench\\Key%d,Value%d" % (a, a, a)
                             for a in range(per_kind)]
disk = ["[DISK]"] + ["%d=%%APPDATA%%\\Bench\\Folder%d\\*.tmp|*.log /S" % (a, a) for a in range(per_kind)]
out = list(header)
# Lines of 100 members stay within the 1,023 characters the test run reads.
for section in ("REG_OPTION", "DISK_OPTION"):
    out.append("[%s]" % section)
    for g in range((per_kind + 99) // 100):
        members = range(g * 100, min(g * 100 + 100, per_kind))
        out.append("%d=Group %d<1>%s" % (g, g, ",".join(str(a) for a in members)))
out += registry + disk
for name, lines in (("sound.cln", out), ("ungrouped.cln", header + registry + disk)):
    with open("%s/%s" % (work, name), "w", newline="") as f:
        f.write("\r\n".join(lines) + "\r\n")
PY

# Prints "peak_kb cpu_seconds" of one command (user + system time: the machine
# may be shared); its output is thrown away.
measure() {
  /usr/bin/time -f '%M %U %S' -o "$work/time.out" "$@" > /dev/null 2>&1 || true
  awk '{ printf "%s %.2f\n", $1, $2 + $3 }' "$work/time.out"
}

# One case: the two commands on one file, and their ratios.
compare() {
  file=$work/$2
  echo "$1: $actions actions, $(wc -c < "$file") bytes"
  set -- $(measure "$cli" test --prefix "$work/prefix" "$file")
  test_kb=$1 test_s=$2
  set -- $(measure "$cli" lint "$file")
  lint_kb=$1 lint_s=$2
  awk -v tk="$test_kb" -v ts="$test_s" -v lk="$lint_kb" -v ls="$lint_s" 'BEGIN {
    printf "  test: %.1f MB, %.2f s CPU\n", tk / 1024, ts
    printf "  lint: %.1f MB, %.2f s CPU\n", lk / 1024, ls
    printf "  lint/test: memory %.2fx, time %.2fx (goal: <= 2 each)\n", lk / tk, (ts > 0 ? ls / ts : 0)
  }'
}

compare "sound plug-in" sound.cln
compare "a problem on every action" ungrouped.cln
echo "load:$(uptime | sed "s/.*load average: *//")"
