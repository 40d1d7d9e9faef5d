#!/usr/bin/env bash
# Builds the program and makes its Debian package with CPack.
# Usage: scripts/package.sh [BUILD_DIR [OUT_DIR]]
#   BUILD_DIR  the build folder to use (default: build); configured when new
#   OUT_DIR    where the .deb goes (default: BUILD_DIR/package)
# Prints the path of the package made. Install it with: apt install ./tolvar2003_*.deb
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
out=${2:-"$build/package"}
jobs=$(nproc 2>/dev/null || echo 2)

"$root/scripts/setup.sh"
if [[ ! -f "$build/build.ninja" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
# Only what the package holds: the programs, the tax modules with their data files, help books.
cmake --build "$build" -j "$jobs" --target tolvar tvtool tolvar-render tolvar_modules

mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -f "$out"/tolvar2003_*.deb
(cd "$build" && cpack --config CPackConfig.cmake -B "$out" >/dev/null)
rm -rf "$out/_CPack_Packages"
deb=$(ls "$out"/tolvar2003_*.deb)
echo "$deb"
