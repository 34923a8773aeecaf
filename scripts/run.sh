#!/usr/bin/env bash
# Builds ZANTO and runs it in this terminal; arguments go to the program.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/deps.sh"
cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZANTO_TESTS=OFF >/dev/null
cmake --build "$top/build" --target zanto >/dev/null
exec "$top/build/zanto" "$@"
