#!/usr/bin/env bash
# Runs what CI runs as a small machine would: scripts/test.sh in a fresh
# clone of the committed tree, on two pinned cores, without the compiler
# cache. It prints the steps' times (the clock and processor time), the
# lines of src/ and tests/ with the cost per 1000 lines, the build folder's
# size and the machine's load before and after: compare two runs only when
# they ran under the same load.
#
#   scripts/time-fresh-ci.sh [-c CORES] [-k] [REVISION]
#
# -c: the cores to pin to (default 0,1); -k: keep the clone (default: removed
# at the end); REVISION: what to clone (default HEAD).
set -euo pipefail
cd "$(dirname "$0")/.."
cores=0,1
keep=0
while getopts c:k opt; do
  case $opt in
    c) cores=$OPTARG ;;
    k) keep=1 ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
revision=${1:-HEAD}

clone=$(mktemp -d "${TMPDIR:-/tmp}/quaxel-fresh-ci.XXXXXX")
[ "$keep" = 1 ] || trap 'rm -rf "$clone"' EXIT
git clone -q --no-hardlinks . "$clone/src"
git -C "$clone/src" checkout -q "$revision"

lines() { git -C "$clone/src" ls-files -z "$1" | grep -zE '\.(cpp|h)$' | xargs -0 cat | wc -l; }
src_lines=$(lines src)
test_lines=$(lines tests)
echo "== $(git -C "$clone/src" log -1 --format='%h %s')"
echo "== src $src_lines lines, tests $test_lines lines; cores $cores; load before: $(cut -d' ' -f1-3 /proc/loadavg)"

started=$SECONDS
status=0
( cd "$clone/src" && CCACHE_DISABLE=1 taskset -c "$cores" bash .ci/run ) > "$clone/log" 2>&1 || status=$?
total=$((SECONDS - started))
grep -E '^== |Total Test time|tests passed' "$clone/log" || true
echo "== in all $total s ($((total / 60)) min), exit status $status; load after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "== build folder $(du -sh "$clone/src/build" | cut -f1)"
build=$(sed -nE 's/^== build took ([0-9]+) s.*/\1/p' "$clone/log")
if [ -n "$build" ]; then
  awk -v b="$build" -v s="$src_lines" -v t="$test_lines" 'BEGIN {
    printf "== build: %.2f s of the clock per 1000 lines of src and tests\n", b * 1000 / (s + t) }'
fi
[ "$status" = 0 ] || { echo "== the run failed; its log: $clone/log"; trap - EXIT; }
exit "$status"
