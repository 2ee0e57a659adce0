#!/usr/bin/env bash
# Runs the user's main path (tests/scenarios: the first goods item and the
# first working day, and the first sale) on a virtual X display and keeps a
# picture of every window the scenarios open, to look at. Not part of CI: the
# same scenarios run offscreen in the test suite, with the same pictures.
#
#   scripts/scenario-screenshots.sh [output folder]   # default build/scenario-screenshots
#
# FILTER picks the scenarios (a gtest filter, default both of them).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
out=${1:-$build_dir/scenario-screenshots}
filter=${FILTER:-FirstGoodsItem.*:FirstSale.*}

command -v xvfb-run > /dev/null || { echo "xvfb-run is missing (scripts/setup.sh installs it)" >&2; exit 1; }
if [ ! -f "$build_dir/build.ninja" ]; then
  mkdir -p "$build_dir"
  echo "== configuring $build_dir"
  cmake -S . -B "$build_dir" -G Ninja -DQUAXEL_BUILD_BENCH=OFF > "$build_dir/configure.log" 2>&1 ||
    { cat "$build_dir/configure.log"; exit 1; }
fi
echo "== building scenario_tests"
cmake --build "$build_dir" --target scenario_tests -j "${JOBS:-3}"
program=$(cd "$build_dir/tests/scenarios" && pwd)/scenario_tests

# The pictures land in the working folder of the test program; old ones go
# first so that the folder shows this run only.
mkdir -p "$out"
rm -f "$out"/scenario_*.png "$out"/sale_*.png "$out"/fits-*.png
echo "== running the scenarios on a virtual display into $out"
status=0
(cd "$out" && xvfb-run -a -s "-screen 0 1600x1200x24" \
  env QT_QPA_PLATFORM=xcb "$program" --gtest_filter="$filter") > "$out/run.log" 2>&1 || status=$?
grep -E '^\[ *(OK|FAILED|PASSED|SKIPPED) *\]' "$out/run.log" || true
shopt -s nullglob
pictures=("$out"/scenario_*.png "$out"/sale_*.png)
echo "== ${#pictures[@]} pictures of windows in $out (the run's output: $out/run.log)"
for p in "${pictures[@]}"; do echo "  $(basename "$p")"; done
if [ "$status" -ne 0 ]; then
  echo "the scenarios failed (exit $status): see $out/run.log" >&2
  exit "$status"
fi
[ "${#pictures[@]}" -gt 0 ] || { echo "no window was pictured" >&2; exit 1; }
