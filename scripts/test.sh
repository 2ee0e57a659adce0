#!/usr/bin/env bash
# Sets up, builds and runs every test, saying how long each step took, on
# the clock and in processor time (the tests' own time is also ctest's
# closing "Total Test time").
set -euo pipefail
cd "$(dirname "$0")/.."

# The processor time of the finished child processes so far, in seconds, in
# $cpu (bash's `times`: user and system time of the children, on its second
# line; run in this shell, not in a command substitution, whose children it
# would count instead).
times_file=$(mktemp)
trap 'rm -f "$times_file"' EXIT
children_cpu() {
  times > "$times_file"
  cpu=$(sed -n 2p "$times_file" | tr 'ms' '  ' | awk '{ printf "%d", $1 * 60 + $2 + $3 * 60 + $4 }')
}
step() {
  local name=$1 started=$SECONDS before
  shift
  children_cpu
  before=$cpu
  "$@"
  children_cpu
  echo "== $name took $((SECONDS - started)) s ($((cpu - before)) s of processor time)"
}

step setup scripts/setup.sh test
# Includes that climb a layer or reach an undeclared module fail before the build.
python3 scripts/check-layers.py
# A new local copy of a helper that exists once (the integer of a field, the
# case of letters) fails as well.
python3 scripts/check-helpers.py
# The tests need no optimised program: its libraries are compiled at -Og with
# line tables only, as the tests' own code is, in less than half the time of
# -O2 -g and a third of the disk (the build type's flags stay for the
# benchmarks' figures and for scripts/run.sh, which builds the program a user
# runs).
# (A folder that scripts/run.sh made first has the tests turned off.)
export CMAKE_ARGS="${CMAKE_ARGS:-} -DQUAXEL_CODE_FLAGS=-Og;-g1 -DQUAXEL_BUILD_TESTS=ON -DQUAXEL_BUILD_BENCH=ON"
step build scripts/build.sh
build_dir=${BUILD_DIR:-build}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
# The tests' databases and files go to memory when the machine has a tmpfs
# with room: a test waits on the disk more than on a core otherwise (a busy
# disk made a run of the document form's tests four times as long).
if [ -z "${QUAXEL_TEST_TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ] &&
   [ "$(df -Pk /dev/shm | awk 'NR == 2 { print $4 }')" -gt $((4 * 1024 * 1024)) ]; then
  QUAXEL_TEST_TMPDIR=$(mktemp -d /dev/shm/quaxel-tests.XXXXXX)
  trap 'rm -f "$times_file"; rm -rf "$QUAXEL_TEST_TMPDIR"' EXIT
fi
if [ -n "${QUAXEL_TEST_TMPDIR:-}" ]; then
  export TMPDIR=$QUAXEL_TEST_TMPDIR
fi
# Many tests wait on a peer, a time-out or the disk rather than on a core, so
# more run at once than there are cores: twice as many on a small machine,
# four more on a large one.
cores=$(nproc)
jobs=$(( cores * 2 < cores + 4 ? cores * 2 : cores + 4 ))
step tests ctest --test-dir "$build_dir" --output-on-failure -j "$jobs"
