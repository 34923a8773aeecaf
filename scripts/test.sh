#!/usr/bin/env bash
# Builds ZANTO and runs every test: once as a normal build (warnings are
# errors), once built with AddressSanitizer and UndefinedBehaviorSanitizer,
# then a short fuzz run of the file readers and the subcommands.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/deps.sh" --tests
jobs="$(nproc 2>/dev/null || echo 2)"

run_suite() {
  local dir="$1"; shift
  cmake -S "$top" -B "$dir" -G Ninja -DZANTO_TESTS=ON -DZANTO_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

run_suite "$top/build-test" -DCMAKE_BUILD_TYPE=RelWithDebInfo
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_suite "$top/build-sanitize" -DCMAKE_BUILD_TYPE=Debug -DZANTO_SANITIZE=ON
# A short fuzz run of every file reader and of the subcommands' conversions;
# fuzz/run.sh alone runs the long one.
"$top/fuzz/run.sh" --seconds 20
