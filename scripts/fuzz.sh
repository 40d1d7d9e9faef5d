#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs one for a while.
# Usage: scripts/fuzz.sh [TARGET] [SECONDS]   e.g. scripts/fuzz.sh conditions 120
#        scripts/fuzz.sh --build-only          builds every target (what CI does)
# New inputs go to build-fuzz/corpus/<target>; copy the interesting ones to tests/corpus/<target>.
# The targets that open whole returns load the tax modules from build-fuzz/bin, built with them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
build="$root/build-fuzz"
if [[ ! -f "$build/build.ninja" ]]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTOLVAR_FUZZ=ON -DTOLVAR_BUILD_QT=OFF -DTOLVAR_BUILD_BENCH=OFF >/dev/null
fi
target=${1:-}
seconds=${2:-60}
if [[ -z "$target" || "$target" == "--build-only" ]]; then
  cmake --build "$build" --target fuzz_targets
  ls "$build/bin" | grep '^fuzz_' || true
  exit 0
fi
cmake --build "$build" --target "fuzz_$target" tolvar_modules
mkdir -p "$build/corpus/$target"
"$build/bin/fuzz_$target" -max_total_time="$seconds" -max_len=65536 -timeout=10 \
  "$build/corpus/$target" "$root/tests/corpus/$target"
