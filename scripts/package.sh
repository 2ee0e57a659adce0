#!/usr/bin/env bash
# Builds the Debian package of the program from the build folder
# ${BUILD_DIR:-build}: $BUILD_DIR/package/quaxel_<version>_<arch>.deb, its
# Depends read off the program's libraries (dpkg-shlibdeps) and the engine,
# Qt's translations and the fonts it loads without linking them
# (cmake/Package.cmake). A folder not configured yet is configured for a
# release: optimised, without the tests and benchmarks.
#
#   scripts/package.sh
#   BUILD_DIR=build-release scripts/package.sh
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
if [ ! -f "$build_dir/build.ninja" ]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUAXEL_BUILD_TESTS=OFF -DQUAXEL_BUILD_BENCH=OFF \
    ${CMAKE_ARGS:-}
fi
# What the package holds: the program, its engine's module, the manual page
# and the new enterprise's template (the rest is in the sources).
cmake --build "$build_dir" --target quaxel quaxel_udr man_page database_template -j "$(nproc)"
cpack --config "$build_dir/CPackConfig.cmake" -B "$build_dir/package" > "$build_dir/package.log" ||
  { cat "$build_dir/package.log"; exit 1; }
ls "$build_dir"/package/quaxel_*.deb
