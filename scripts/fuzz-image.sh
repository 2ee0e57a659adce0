#!/usr/bin/env bash
# Builds the picture decoders' fuzzer with clang (libFuzzer + AddressSanitizer
# + UndefinedBehaviorSanitizer, through the CMake target image_decode_fuzz)
# and runs it for a bounded time.
#
#   scripts/fuzz-image.sh [seconds]      default 60
#
# The corpus grows in ${FUZZ_DIR:-build-fuzz}/image-corpus (seeded from
# fuzz/image-seeds); a crashing input is left there as crash-* and the script
# exits non-zero. The codec libraries themselves are the system's, so only
# our side of them is instrumented.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
out=${FUZZ_DIR:-build-fuzz}
mkdir -p "$out/image-corpus"
CC=clang CXX=clang++ cmake -S . -B "$out/cmake" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUAXEL_BUILD_FUZZ=ON -DQUAXEL_WITH_QT=OFF -DQUAXEL_BUILD_TESTS=OFF -DQUAXEL_BUILD_BENCH=OFF >/dev/null
cmake --build "$out/cmake" --target image_decode_fuzz -j 3
"$out/cmake/fuzz/image_decode_fuzz" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$out/" -print_final_stats=1 "$out/image-corpus" fuzz/image-seeds
