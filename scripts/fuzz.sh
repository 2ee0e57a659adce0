#!/usr/bin/env bash
# Runs one fuzz target (libFuzzer, with AddressSanitizer and
# UndefinedBehaviorSanitizer) for a longer time, in the build of
# scripts/sanitize.sh.
#
#   scripts/fuzz.sh <target> [seconds]     e.g. scripts/fuzz.sh filter 600
#
# Targets are the fuzz/*.cpp files (json_parse, filter, sql_text, values,
# ini_file, define_base, zip, image_decode, script_parse). The corpus grows in
# ${SANITIZE_DIR:-build-sanitize}/corpus/<target>, seeded from
# fuzz/seeds/<target>; a crashing input is left beside it. scripts/fuzz-all.sh
# runs every target under the memory limits the readers are held to.
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:?usage: scripts/fuzz.sh <target> [seconds]}
seconds=${2:-300}
out=${SANITIZE_DIR:-build-sanitize}
scripts/sanitize.sh --build-only "fuzz_$target"
mkdir -p "$out/corpus/$target"
exec "$out/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
  -artifact_prefix="$out/fuzz_${target}-" -print_final_stats=1 "$out/corpus/$target" "fuzz/seeds/$target"
