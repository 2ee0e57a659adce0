#!/usr/bin/env bash
# Sets up, builds and runs every test, saying how long each step took (the
# tests' own time is ctest's closing "Total Test time").
set -euo pipefail
cd "$(dirname "$0")/.."

started=$SECONDS
scripts/setup.sh
echo "== setup took $((SECONDS - started)) s"
# Includes that climb a layer or reach an undeclared module fail before the build.
python3 scripts/check-layers.py
# A new local copy of a helper that exists once (the integer of a field, the
# case of letters) fails as well.
python3 scripts/check-helpers.py
# The tests need no optimised program: its libraries are compiled at -O1 with
# line tables only, which builds in less time and far less disk (the build
# type's flags stay for the benchmarks and for scripts/run.sh, which builds
# the program a user runs).
export CMAKE_ARGS="${CMAKE_ARGS:-} -DQUAXEL_CODE_FLAGS=-O1;-g1"
started=$SECONDS
scripts/build.sh
echo "== build took $((SECONDS - started)) s"
build_dir=${BUILD_DIR:-build}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)"
