#!/usr/bin/env bash
# Builds ZANTO when it is not built or not up to date, then runs it in this
# terminal:
#
#   ./scripts/run.sh [--dir FOLDER] [ARGS]
#
# ZANTO reads and writes its files (WORKLOC.CDE, ZANTO.PRN, the sessions) in
# FOLDER, which is made when it does not exist; without --dir, in the current
# folder. ARGS go to the program. The binary is build/zanto in the clone.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="$top/build"

folder="$PWD"
if [ "${1:-}" = "--dir" ]; then
  if [ $# -lt 2 ] || [ -z "$2" ]; then
    echo "usage: ./scripts/run.sh [--dir FOLDER] [ARGS]" >&2
    exit 64
  fi
  folder="$2"
  shift 2
fi

"$top/scripts/deps.sh"

# Quiet when there is nothing to build; otherwise the build shows its progress.
if [ ! -f "$build/build.ninja" ] ||
  ! cmake --build "$build" --target zanto -- -n 2>/dev/null | grep -q "no work to do"; then
  echo "Building ZANTO…"
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZANTO_TESTS=OFF >/dev/null
  cmake --build "$build" --target zanto
fi

mkdir -p "$folder"
cd "$folder"
exec "$build/zanto" "$@"
