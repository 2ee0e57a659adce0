#!/usr/bin/env bash
# Sets up, builds when needed and starts the program. On the first start a
# demo enterprise is created in the home folder (QUAXEL_HOME, default
# ~/quaxel). Arguments go to the program (quaxel --help lists them).
set -euo pipefail
cd "$(dirname "$0")/.."
# What the program needs to run and to be built; the tests' tools are
# scripts/test.sh's.
scripts/setup.sh runtime build
build_dir=${BUILD_DIR:-build}
# Configured once; later starts only let the build tool bring the program up
# to date, which does nothing when nothing changed. The configure output is
# kept in the build folder and shown when it fails; the build shows its
# progress (the first build takes several minutes).
# A folder that scripts/test.sh configured has the lighter flags of the
# tests' build: it is configured again with the build type's own.
# A new folder is configured without the tests and benchmarks, whose
# frameworks only the tests' setup installs (scripts/test.sh turns them on).
if [ ! -f "$build_dir/build.ninja" ] ||
   grep -q '^QUAXEL_CODE_FLAGS:STRING=.' "$build_dir/CMakeCache.txt" 2>/dev/null; then
  first=()
  [ -f "$build_dir/CMakeCache.txt" ] || first=(-DQUAXEL_BUILD_TESTS=OFF -DQUAXEL_BUILD_BENCH=OFF)
  mkdir -p "$build_dir"
  echo "== configuring $build_dir"
  cmake -S . -B "$build_dir" -G Ninja -DQUAXEL_CODE_FLAGS= "${first[@]}" ${CMAKE_ARGS:-} > "$build_dir/configure.log" 2>&1 ||
    { cat "$build_dir/configure.log"; exit 1; }
fi
echo "== building quaxel"
cmake --build "$build_dir" --target quaxel -j "$(nproc)"
export QUAXEL_HOME=${QUAXEL_HOME:-$HOME/quaxel}
exec "$build_dir/src/shell/quaxel" "$@"
