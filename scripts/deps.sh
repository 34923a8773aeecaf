#!/usr/bin/env bash
# Installs the Debian packages ZANTO needs to build and test, when they are
# missing. As root it installs them; otherwise it says what to install.
set -euo pipefail

need=()
have_cmd() { command -v "$1" >/dev/null 2>&1; }
have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

have_cmd g++ || need+=(g++)
have_cmd cmake || need+=(cmake)
have_cmd ninja || need+=(ninja-build)
have_pkg libncurses-dev || need+=(libncurses-dev)
have_pkg nlohmann-json3-dev || need+=(nlohmann-json3-dev)
if [ "${1:-}" = "--tests" ]; then
  have_pkg libgtest-dev || need+=(libgtest-dev)
  have_cmd tmux || need+=(tmux)
  have_cmd cloc || need+=(cloc)
  have_cmd groff || need+=(groff-base)  # the manual page's check
  have_cmd clang++ || need+=(clang)
  # libFuzzer and the sanitizers' runtimes for clang
  have_pkg libclang-rt-14-dev || ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 ||
    need+=(libclang-rt-14-dev)
  have_pkg zlib1g-dev || need+=(zlib1g-dev)
  # The HTML page is rendered in a real browser by one of the tests.
  have_cmd chromium || need+=(chromium)
fi

if [ ${#need[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -eq 0 ] && have_cmd apt-get; then
  echo "Installing: ${need[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${need[@]}"
else
  echo "ZANTO needs these Debian packages: ${need[*]}" >&2
  echo "Install them with: sudo apt-get install -y ${need[*]}" >&2
  exit 1
fi
