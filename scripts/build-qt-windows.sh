#!/bin/bash
# Builds Qt for 64-bit Windows (mingw-w64, posix threads) from Debian's own
# qt6-base source package, the same version as the host's Qt tools, which the
# cross build runs (moc, rcc, uic) through QT_HOST_PATH. Only what the editor
# needs: Core, Gui, Widgets, Test (its GUI tests), Concurrent, the windows and
# offscreen platform plugins, PNG, accessibility (UI Automation). Done once into a cache folder named after the
# version and the options; a later call finds it and only prints its path.
#
#   scripts/build-qt-windows.sh            # prints the install folder last
#   JOBS=2 NICE="nice -n 15" scripts/build-qt-windows.sh
#
# Needs: apt-get, dpkg-source (dpkg-dev), cmake, ninja, perl,
# g++-mingw-w64-x86-64-posix, qt6-base-dev and qt6-base-dev-tools.
# Off, and why: sql, wintab (tablets) and the IAccessible2 bridge need sources
# Debian's tarball removes; network, D-Bus, OpenGL, Vulkan, print support,
# jpeg, ICU, xml, tools, examples and tests are not used
# by the editor and would only lengthen the build.
set -euo pipefail

JOBS=${JOBS:-$(nproc)}
NICE=${NICE:-}
host_version=$(dpkg-query -W -f '${Version}' qt6-base-dev-tools 2>/dev/null) ||
  { echo "build-qt-windows: qt6-base-dev-tools is not installed (Debian: apt-get install qt6-base-dev-tools qt6-base-dev)" >&2; exit 2; }
upstream=${host_version%%+*}           # 6.4.2
upstream=${upstream#*:}
for tool in x86_64-w64-mingw32-g++-posix cmake ninja perl dpkg-source apt-get; do
  command -v "$tool" >/dev/null || { echo "build-qt-windows: $tool not found" >&2; exit 2; }
done

# The configure options; their hash names the cache folder, so changing one
# builds a new Qt beside the old one instead of reusing a wrong one.
options=(
  -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
  -DQT_BUILD_TOOLS_WHEN_CROSSCOMPILING=OFF
  -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_testlib=ON
  -DFEATURE_printsupport=OFF -DFEATURE_concurrent=ON -DFEATURE_xml=OFF
  -DINPUT_opengl=no -DFEATURE_opengl=OFF -DFEATURE_vulkan=OFF
  # direct2d stays in QtGui: the windows plugin's DirectWrite font database
  # needs it in 6.4.2; only the separate direct2d platform plugin is left out.
  -DFEATURE_direct2d=ON -DFEATURE_direct2d1_1=OFF
  -DFEATURE_tabletevent=OFF -DFEATURE_accessibility=ON
  -DFEATURE_jpeg=OFF -DFEATURE_icu=OFF -DFEATURE_glib=OFF
  -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF
  -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF
  -DFEATURE_system_pcre2=OFF -DFEATURE_system_doubleconversion=OFF
)
# Debian's packaging-only patches (cross.patch turns on androiddeployqt when
# cross-compiling); every other patch of the series, the security fixes among
# them, is applied.
skip_patches=" cross.patch "
key=$(printf '%s\n' "$host_version" "${options[@]}" "$skip_patches" | sha256sum | cut -c1-12)
cache=${KESTREL_QT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kestrel}
top=$cache/qt-$upstream-mingw-$key
prefix=$top/qt
mkdir -p "$cache"
# One build at a time: a second call waits for the first and then finds its Qt.
exec 9>"$top.lock"
command -v flock >/dev/null && flock 9
if [ -f "$top/done" ]; then
  echo "build-qt-windows: Qt $host_version for Windows is already built" >&2
  echo "$prefix"
  exit 0
fi

started=$(date +%s)
logs=$top/logs
# A build that was stopped after its configure step (the machine shut down,
# the session ended) goes on where it stopped; anything else starts afresh.
if [ -f "$top/configured" ] && [ -d "$top/build" ]; then
  echo "build-qt-windows: going on with the build stopped in $top" >&2
  resumed=1
else
resumed=0
rm -rf "$top"
mkdir -p "$top/download" "$top/logs"

# ---- fetch Debian's source with a deb-src entry kept in a private apt state,
# so the machine's own sources and lists are left as they were.
apt_dir=$(mktemp -d "${TMPDIR:-/tmp}/kestrel-qt-apt-XXXXXX")
trap 'rm -rf "$apt_dir"' EXIT INT TERM
mkdir -p "$apt_dir/lists/partial" "$apt_dir/parts"
srcs=$apt_dir/sources.list
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  case $f in
    *.list) sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" ;;
    *.sources) awk 'BEGIN{RS="";ORS="\n\n"} /(^|\n)Types:[^\n]*deb/ && /deb\.debian\.org|debian-security|snapshot\.debian\.org/ {sub(/Types:[^\n]*/,"Types: deb-src"); print}' "$f" ;;
  esac
done >"$apt_dir/parts/debian-src.sources"
[ -s "$apt_dir/parts/debian-src.sources" ] ||
  { echo "build-qt-windows: no Debian archive in the apt sources to take the source from" >&2; exit 2; }
: >"$srcs"
apt_opts=(-o "Dir::Etc::SourceList=$srcs" -o "Dir::Etc::SourceParts=$apt_dir/parts"
          -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache::pkgcache=" -o "Dir::Cache::srcpkgcache="
          -o "Debug::NoLocking=1")
echo "build-qt-windows: fetching Debian's qt6-base $host_version source" >&2
apt-get "${apt_opts[@]}" -qq update >"$logs/fetch.log" 2>&1
(cd "$top/download" && apt-get "${apt_opts[@]}" source --download-only "qt6-base=$host_version") >>"$logs/fetch.log" 2>&1 ||
  { tail -20 "$logs/fetch.log" >&2; exit 1; }
rm -rf "$apt_dir"; trap - EXIT INT TERM

# ---- verify: apt checked the .dsc against the signed Sources index; the .dsc's
# own checksums cover the tarballs, which dpkg-source checks before unpacking.
dsc=$(ls "$top"/download/qt6-base_*.dsc)
(cd "$top/download" && awk '/^Checksums-Sha256:/{on=1;next} /^[^ ]/{on=0} on&&NF==3{print $1"  "$3}' "$dsc" | sha256sum -c --strict) \
  >"$logs/verify.log" 2>&1 || { cat "$logs/verify.log" >&2; echo "build-qt-windows: checksums do not match the .dsc" >&2; exit 1; }
echo "build-qt-windows: checksums of $(basename "$dsc") verified" >&2

# ---- unpack and apply Debian's patches
src=$top/src
dpkg-source --skip-patches -x "$dsc" "$src" >"$logs/unpack.log" 2>&1
while read -r patch _; do
  case $patch in ''|\#*) continue ;; esac
  [[ "$skip_patches" == *" $patch "* ]] && continue
  patch -d "$src" -p1 --forward --quiet <"$src/debian/patches/$patch" >>"$logs/unpack.log" 2>&1 ||
    { echo "build-qt-windows: Debian's $patch does not apply" >&2; exit 1; }
done <"$src/debian/patches/series"

cat >"$top/toolchain.cmake" <<'EOF'
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF

# ---- configure, build, install stripped
t=$(date +%s)
echo "build-qt-windows: configuring (log: $logs/configure.log)" >&2
$NICE cmake -S "$src" -B "$top/build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$top/toolchain.cmake" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DCMAKE_INSTALL_PREFIX="$prefix" "${options[@]}" >"$logs/configure.log" 2>&1 ||
  { tail -30 "$logs/configure.log" >&2; exit 1; }
configure_s=$(( $(date +%s) - t ))
touch "$top/configured"
fi
t=$(date +%s)
echo "build-qt-windows: building with $JOBS jobs (log: $logs/build.log)" >&2
$NICE ninja -C "$top/build" -j"$JOBS" >>"$logs/build.log" 2>&1 ||
  { grep -A8 FAILED "$logs/build.log" | tail -40 >&2; exit 1; }
build_s=$(( $(date +%s) - t ))
$NICE cmake --install "$top/build" --strip >"$logs/install.log" 2>&1
total_s=$(( $(date +%s) - started ))
size=$(du -sh "$prefix" | cut -f1)
files=$(find "$prefix" -type f | wc -l)
if [ "$resumed" = 1 ]; then
  summary="Qt $host_version for Windows: the rest of a stopped build ${build_s} s, total ${total_s} s; $size in $files files"
else
  summary="Qt $host_version for Windows: configure ${configure_s} s, build ${build_s} s, total ${total_s} s; $size in $files files"
fi
echo "$summary" | tee "$logs/times.log" >&2
# The build tree, the sources and the download are only needed to build: keep
# the install (and the toolchain file, which Qt's own CMake files name).
rm -rf "$top/build" "$src" "$top/download" "$top"/qt6-base_*
touch "$top/done"
echo "$prefix"
