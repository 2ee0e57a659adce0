#!/usr/bin/env bash
# Compiles the named test programs again from nothing (their units, the test
# support and the shared precompiled test headers), without the compiler
# cache, on two pinned cores, and says where the time went. Their libraries
# are built first, as they are, so only test code is timed.
#
#   scripts/time-test-build.sh [-d BUILD_DIR] [-c CORES] TARGET...
#   scripts/time-test-build.sh documents_tests references_tests shell_tests platform_ui_qt_tests
#   scripts/time-test-build.sh $(ninja -C build -t targets all | grep -E '^[a-z_]*_tests: phony' | grep -v cmake_object | cut -d: -f1)
#
# The machine's load is printed before and after: compare two builds only
# when they ran under the same conditions.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=build
cores=0,1
while getopts d:c: opt; do
  case $opt in
    d) build_dir=$OPTARG ;;
    c) cores=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -gt 0 ] || { echo "usage: $0 [-d BUILD_DIR] [-c CORES] TARGET..." >&2; exit 2; }
jobs=$(( $(echo "$cores" | tr ',' '\n' | wc -l) ))

ninja -C "$build_dir" -j "$jobs" "$@" >/dev/null
for target in "$@" test_support quaxel_pch_test quaxel_pch_qttest; do
  find "$build_dir" -type d -name "$target.dir" -path '*/CMakeFiles/*' -print0 |
    xargs -0 -r -I{} find {} \( -name '*.o' -o -name '*.gch' \) -delete
done

log="$build_dir/.ninja_log"
before=$(wc -l <"$log")
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
# CPU seconds of the compilers besides the wall time: on a shared machine the
# first is the steadier figure.
times=$(mktemp)
CCACHE_DISABLE=1 /usr/bin/time -f '%e %U %S' -o "$times" \
  taskset -c "$cores" ninja -C "$build_dir" -j "$jobs" "$@" >"$build_dir/time-test-build.log"
echo "load after:  $(cut -d' ' -f1-3 /proc/loadavg)"
read -r wall user sys <"$times"
rm -f "$times"
echo "on cores $cores: wall $wall s, CPU $(echo "$user + $sys" | bc) s," \
  "$(grep -c 'warning:' "$build_dir/time-test-build.log" || true) warnings (output in $build_dir/time-test-build.log)"
part=$(mktemp)
trap 'rm -f "$part"' EXIT
tail -n +"$((before + 1))" "$log" >"$part"
python3 scripts/build-cost.py "$build_dir" --log "$part" --top 8
