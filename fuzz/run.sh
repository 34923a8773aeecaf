#!/usr/bin/env bash
# Fuzzes the readers of the session (.RDF), factors (.RFF) and coefficient
# (.RCF) files, and the quick number forms they use, with libFuzzer under
# AddressSanitizer and UndefinedBehaviorSanitizer.
#
#   fuzz/run.sh [executions per target | --seconds N] [target ...]
#
# Targets: session, factors, coefficients, numbers (the file readers and the
# number forms), import_sloc (cloc's counts), subcommands (report, export,
# compare, simulate and the HTML page with its simulation on any session
# file; none may write a figure that is no number) and calibrate (a history
# with a session file and a coefficient file beside it). --seconds N runs
# each target for N seconds instead (the test command's short run). The
# targets are built by CMake (ZANTO_FUZZ, with clang) over the program's own
# libraries, one target a fuzz/*_fuzz.cpp file.
#
# The default of 3,400,000 executions per target makes over ten million for
# the three readers; the targets run side by side. Needs clang (apt-get
# install clang).
# Inputs that crash are written to build-fuzz/ as crash-*; each one belongs in
# the tests as a regression case.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-3400000}"
limit=()
[ $# -gt 0 ] && shift
if [ "$runs" = "--seconds" ]; then
    limit=(-max_total_time="${1:?--seconds needs a number}")
    runs=-1
    shift
fi
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(session factors coefficients numbers import_sloc subcommands calibrate)
out="${ZANTO_FUZZ_BUILD:-$top/build-fuzz}"
mkdir -p "$out"

cmake -S "$top" -B "$out/build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ -DZANTO_FUZZ=ON \
    -DZANTO_SANITIZE=ON -DZANTO_TESTS=OFF >/dev/null
cmake --build "$out/build" -j "$(nproc 2>/dev/null || echo 2)" --target "${targets[@]/%/_fuzz}" >/dev/null
for t in "${targets[@]}"; do cp "$out/build/${t}_fuzz" "$out/${t}_fuzz"; done

pids=()
for t in "${targets[@]}"; do
    mkdir -p "$out/corpus/$t"
    "$out/${t}_fuzz" -runs="$runs" "${limit[@]}" -max_len=8192 -dict="$top/fuzz/items.dict" -artifact_prefix="$out/$t-" \
        -print_final_stats=1 "$out/corpus/$t" "$top/fuzz/corpus/$t" >"$out/$t.log" 2>&1 &
    pids+=($!)
done
status=0
for i in "${!pids[@]}"; do
    if wait "${pids[$i]}"; then
        echo "${targets[$i]}: $(grep -E '^stat::number_of_executed_units' "$out/${targets[$i]}.log" | awk '{print $2}') executions, no failure"
    else
        status=1
        echo "${targets[$i]}: FAILED, see $out/${targets[$i]}.log"
    fi
done
exit $status
