#!/usr/bin/env bash
# Builds ZANTO in release mode and prints the benchmark table (of one group when
# one is named: compute, files, search, memory, simulate, subcommands,
# terminal, keys or calibrate). Not part of the tests.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/deps.sh"
cmake -S "$top" -B "$top/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZANTO_TESTS=OFF -DZANTO_BENCH=ON >/dev/null
cmake --build "$top/build-bench" >/dev/null
exec "$top/build-bench/zanto_bench" "$top/build-bench/zanto" "$@"
