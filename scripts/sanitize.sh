#!/usr/bin/env bash
# A separate build with AddressSanitizer and UndefinedBehaviorSanitizer
# (clang): runs every test under them, then every fuzz target for a short,
# bounded time. Slower than the ordinary run, so it is not part of CI's run.
#
#   scripts/sanitize.sh [seconds per fuzz target]     default 30
#   scripts/sanitize.sh --build-only [target...]      only configure and build
#
# Build folder: ${SANITIZE_DIR:-build-sanitize}. A fuzz target that finds a
# fault leaves the input as crash-*/timeout-*/leak-* in that folder and the
# script fails. Leak detection stays on for the program's own code; the
# allocations that the embedded Firebird engine and the Qt platform plugins
# keep until the process ends are listed in scripts/lsan.supp.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${SANITIZE_DIR:-build-sanitize}

build() {
  scripts/setup.sh sanitize
  # A fuzzing build: clang, every unit with AddressSanitizer,
  # UndefinedBehaviorSanitizer and coverage for libFuzzer (see CMakeLists.txt).
  # Clang 16 is the first to take a structured binding in a lambda's capture
  # list, as the code does; the system's default clang may be older.
  cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER="${SANITIZE_CC:-clang-16}" -DCMAKE_CXX_COMPILER="${SANITIZE_CXX:-clang++-16}" \
    -DCMAKE_C_FLAGS=-fno-omit-frame-pointer -DCMAKE_CXX_FLAGS=-fno-omit-frame-pointer \
    -DQUAXEL_BUILD_FUZZ=ON -DQUAXEL_BUILD_BENCH=OFF -DQUAXEL_TEST_TIMEOUT=900
  local targets=()
  for t in "$@"; do targets+=(--target "$t"); done
  cmake --build "$out" -j "${JOBS:-$(nproc)}" "${targets[@]}"
}

if [ "${1:-}" = "--build-only" ]; then
  shift
  build "$@"
  exit 0
fi
seconds=${1:-30}
build

# intercept_tls_get_addr=0: the runtime of this clang guesses the size of a
# thread's dynamic TLS block from a C library malloc header that its own
# allocator does not write; once the engine has loaded its modules at run
# time, the leak check at exit reads that bogus range and crashes ("Tracer
# caught signal 11"). The program's own thread-local data is static TLS and
# is still scanned.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=0:intercept_tls_get_addr=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
ctest --test-dir "$out" --output-on-failure -j "${JOBS:-$(nproc)}"

# Each fuzz target in turn, from its seeds, for a bounded time.
status=0
for target in "$out"/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus="$out/corpus/${name#fuzz_}"
  mkdir -p "$corpus"
  echo "== $name: $seconds s"
  if ! "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
      -artifact_prefix="$out/${name}-" -print_final_stats=1 "$corpus" "fuzz/seeds/${name#fuzz_}"; then
    status=1
  fi
done
exit $status
