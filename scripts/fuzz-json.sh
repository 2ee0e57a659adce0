#!/usr/bin/env bash
# Builds the JSON parser fuzzer with clang (libFuzzer + AddressSanitizer +
# UndefinedBehaviorSanitizer) and runs it for a bounded time.
#
#   scripts/fuzz-json.sh [seconds]      default 60
#
# The corpus grows in ${FUZZ_DIR:-build-fuzz}/json-corpus (seeded from
# fuzz/json-seeds); a crashing input is left there as crash-* and the script
# exits non-zero.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
out=${FUZZ_DIR:-build-fuzz}
mkdir -p "$out/json-corpus"
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -Isrc fuzz/json_parse_fuzz.cpp src/core/data/JSON.cpp src/core/data/Hashes.cpp \
  -o "$out/json_parse_fuzz"
"$out/json_parse_fuzz" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
  -artifact_prefix="$out/" -print_final_stats=1 "$out/json-corpus" fuzz/json-seeds
