#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test: first the normal build, then the
# core tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 2)
"$root/scripts/setup.sh"

echo "== build"
"$root/scripts/build.sh" "$root/build"
echo "== tests"
QT_QPA_PLATFORM=offscreen ctest --test-dir "$root/build" --output-on-failure -j "$jobs"

echo "== sanitizer build"
"$root/scripts/build.sh" "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DTOLVAR_SANITIZE=ON
echo "== sanitizer tests"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$root/build-asan" --output-on-failure -j "$jobs"
echo "== fuzz targets (clang)"
# Built, not run: their corpora already replayed above; this keeps them building under clang's
# own warnings so that scripts/fuzz.sh works as shipped.
"$root/scripts/fuzz.sh" --build-only
echo "== all tests passed"
