#!/usr/bin/env bash
# Runs every fuzz target of fuzz/ in turn, each for SECONDS, under the memory
# limits every reader's target is held to (-rss_limit_mb=1024
# -malloc_limit_mb=512), in the build of scripts/sanitize.sh, which it builds
# first (clang from `scripts/setup.sh sanitize`).
#
#   scripts/fuzz-all.sh SECONDS [target...]      e.g. scripts/fuzz-all.sh 300
#
# A target's corpus grows in ${SANITIZE_DIR:-build-sanitize}/corpus/<target>
# from its seeds, fuzz/seeds/<target>. Each finding (crash-*, oom-*,
# timeout-*, leak-*, slow-unit-*) is kept as a seed in fuzz/seeds/<target>,
# so that the ordinary build's seed test of the target fails on it until the
# fault is fixed; FUZZ_FINDINGS=<folder> puts them in <folder>/<target>
# instead. FUZZ_PARALLEL=N runs N targets at a time (default 1). Each
# target's output is in ${SANITIZE_DIR:-build-sanitize}/fuzz-logs/<target>.log.
# At the end a table gives each target's runs, seconds and result; the
# script fails when a target found something.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?usage: scripts/fuzz-all.sh SECONDS [target...]}
shift
out=${SANITIZE_DIR:-build-sanitize}
findings=${FUZZ_FINDINGS:-fuzz/seeds}
parallel=${FUZZ_PARALLEL:-1}

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in fuzz/*.cpp; do
    name=$(basename "$f" .cpp)
    [ "$name" = StandaloneMain ] || targets+=("$name")
  done
fi
binaries=()
for t in "${targets[@]}"; do binaries+=("fuzz_$t"); done
scripts/sanitize.sh --build-only "${binaries[@]}"
mkdir -p "$out/fuzz-logs"
# The allocations libraries keep until the process ends (fontconfig's, the
# engine's) are no leak of a reader: the same list as the tests'.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:print_suppressions=0}

# What a log's fault is: libFuzzer's or the sanitizer's error line (an
# exception nobody caught with its text) and the first frame in the project's
# own code.
describe() {
  local log=$1 error frame
  error=$( { grep -m1 -E '^==[0-9]+== ?ERROR: ' "$log" || true; } | sed -E 's/^==[0-9]+== ?ERROR: //')
  if grep -q '^terminate called' "$log"; then
    error="$(grep -m1 '^terminate called' "$log" | sed 's/^terminate called after throwing //'): $(
      { grep -m1 '^  what(): ' "$log" || true; } | sed 's/^  what(): *//')"
  fi
  frame=$( { grep -E '^ *#[0-9]+ 0x[0-9a-f]+ in ' "$log" || true; } | { grep -v -E 'fuzzer::|__sanitizer|compiler-rt' || true; } |
    { grep -oE '[^ ]*/(src|fuzz)/[^ ]*\.(cpp|h)(:[0-9]+)?' || true; } | head -1 | sed -E 's#.*/((src|fuzz)/)#\1#')
  echo "${error:-see $log}${frame:+ at $frame}"
}

# One target: its log, and one summary line "target runs seconds result".
run_one() {
  local t=$1 log="$out/fuzz-logs/$1.log" corpus="$out/corpus/$1" dir="$findings/$1"
  mkdir -p "$corpus" "$dir"
  local seeds=()
  [ -d "fuzz/seeds/$t" ] && seeds=("fuzz/seeds/$t")
  local started=$SECONDS status=0
  "$out/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 -malloc_limit_mb=512 \
    -max_len=65536 -artifact_prefix="$dir/" -print_final_stats=1 "$corpus" "${seeds[@]}" >"$log" 2>&1 || status=$?
  local took=$((SECONDS - started))
  local runs
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  [ -n "$runs" ] || runs=$(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' "$log" | tail -1)
  local result="nothing found"
  if [ $status -ne 0 ]; then
    local unit
    unit=$(sed -n 's/.*Test unit written to //p' "$log" | tail -1)
    result="found: ${unit:-no input written (exit $status)}: $(describe "$log")"
  fi
  printf '%s\t%s\t%s\t%s\n' "$t" "${runs:-?}" "$took" "$result" >"$out/fuzz-logs/$t.summary"
  echo "== fuzz_$t: ${runs:-?} runs in $took s, $result"
}

running=0
for t in "${targets[@]}"; do
  rm -f "$out/fuzz-logs/$t.summary"
  run_one "$t" &
  running=$((running + 1))
  if [ $running -ge "$parallel" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

status=0
printf '\n%-18s %12s %8s  %s\n' target runs seconds result
for t in "${targets[@]}"; do
  if [ -f "$out/fuzz-logs/$t.summary" ]; then
    IFS=$'\t' read -r name runs took result <"$out/fuzz-logs/$t.summary"
  else
    name=$t runs=? took=? result="did not report"
  fi
  printf '%-18s %12s %8s  %s\n' "$name" "$runs" "$took" "$result"
  [ "$result" = "nothing found" ] || status=1
done
exit $status
