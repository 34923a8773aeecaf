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

# The first run configures and builds with its progress shown. Later runs
# build too, quietly when there is nothing to do (ninja checks the source
# folders every time); as soon as the build has work, it says so and shows it.
if [ ! -f "$build/build.ninja" ]; then
  echo "Building ZANTO…"
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZANTO_TESTS=OFF >/dev/null
  cmake --build "$build" --target zanto
else
  shown=0
  cmake --build "$build" --target zanto 2>&1 | while IFS= read -r line; do
    case "$line" in
      *"Re-checking globbed directories"* | *"no work to do"*) ;;
      *)
        if [ "$shown" = 0 ]; then
          echo "Building ZANTO…"
          shown=1
        fi
        printf '%s\n' "$line"
        ;;
    esac
  done
fi

mkdir -p "$folder"
cd "$folder"
exec "$build/zanto" "$@"
