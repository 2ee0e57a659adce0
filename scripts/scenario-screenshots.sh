#!/usr/bin/env bash
# Runs the user's main path (tests/scenarios: the first goods item and the
# first working day, and the first sale) on a virtual X display and keeps a
# picture of every window the scenarios open, to look at. Not part of CI: the
# same scenarios run offscreen in the test suite, with the same pictures.
#
#   scripts/scenario-screenshots.sh [output folder]   # default build/scenario-screenshots
#
# FILTER picks the scenarios (a gtest filter, default both of them).
#
# With Openbox installed (scripts/setup.sh screenshots) the display has a
# window manager, and the program's first login is pictured with its frame
# and title bar (login-on-wm.png): the pictures of the scenarios show the
# windows' insides only.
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
wm=
command -v openbox > /dev/null && command -v xwd > /dev/null && command -v convert > /dev/null && wm=openbox
targets=(scenario_tests)
[ -n "$wm" ] && targets+=(quaxel)
echo "== building ${targets[*]}"
cmake --build "$build_dir" --target "${targets[@]}" -j "${JOBS:-3}"
program=$(cd "$build_dir/tests/scenarios" && pwd)/scenario_tests
quaxel=$(cd "$build_dir/src/shell" && pwd)/quaxel

# The pictures land in the working folder of the test program; old ones go
# first so that the folder shows this run only.
mkdir -p "$out"
rm -f "$out"/scenario_*.png "$out"/sale_*.png "$out"/fits-*.png "$out"/login-on-wm.png
out=$(cd "$out" && pwd)
echo "== running the scenarios on a virtual display${wm:+ with $wm} into $out"
# Inside the virtual display: the window manager, the scenarios, then the
# program's first start on a home of its own until its login window shows.
session() {
  local wm_pid=
  if [ -n "$wm" ]; then
    openbox > "$out/wm.log" 2>&1 &
    wm_pid=$!
    sleep 1
  fi
  local status=0
  (cd "$out" && QT_QPA_PLATFORM=xcb "$program" --gtest_filter="$filter") || status=$?
  if [ -n "$wm" ]; then
    local home
    home=$(mktemp -d)
    # The check run makes the demo enterprise; the start after it asks for the login.
    QUAXEL_HOME="$home" XDG_CONFIG_HOME="$home/config" "$quaxel" --check > "$out/login.log" 2>&1 || true
    QUAXEL_HOME="$home" XDG_CONFIG_HOME="$home/config" QT_QPA_PLATFORM=xcb "$quaxel" >> "$out/login.log" 2>&1 &
    local pid=$!
    for _ in $(seq 60); do
      sleep 0.5
      xwininfo -root -tree 2>/dev/null | grep -q '"Регистрация пользователя"' && break
    done
    sleep 1
    xwd -root -silent | convert xwd:- "$out/login-on-wm.png" || true
    kill "$pid" 2> /dev/null || true
    wait "$pid" 2> /dev/null || true
    rm -rf "$home"
    kill "$wm_pid" 2> /dev/null || true
  fi
  return "$status"
}
export out wm program quaxel filter
status=0
# (xvfb-run's shell drops exported functions: the function goes as text.)
xvfb-run -a -s "-screen 0 1600x1200x24" bash -c "$(declare -f session); session" > "$out/run.log" 2>&1 || status=$?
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
