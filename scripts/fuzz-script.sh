#!/usr/bin/env bash
# Builds the script compiler's fuzzer with clang (libFuzzer + AddressSanitizer
# + UndefinedBehaviorSanitizer, through the CMake target script_parse_fuzz)
# and runs it for a bounded time.
#
#   scripts/fuzz-script.sh [seconds]      default 60
#
# The corpus grows in ${FUZZ_DIR:-build-fuzz}/script-corpus (seeded from
# fuzz/script-seeds); a crashing input is left there as crash-* and the script
# exits non-zero.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
out=${FUZZ_DIR:-build-fuzz}
mkdir -p "$out/script-corpus"
CC=clang CXX=clang++ cmake -S . -B "$out/cmake" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUAXEL_BUILD_FUZZ=ON -DQUAXEL_WITH_QT=OFF -DQUAXEL_BUILD_TESTS=OFF -DQUAXEL_BUILD_BENCH=OFF >/dev/null
cmake --build "$out/cmake" --target script_parse_fuzz -j 3
"$out/cmake/fuzz/script_parse_fuzz" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$out/" -print_final_stats=1 "$out/script-corpus" fuzz/script-seeds
