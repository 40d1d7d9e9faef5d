#!/usr/bin/env bash
# Sets up the machine, builds the program and starts it. Arguments go to the program
# (for example a return file to open).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build"
exec "$root/build/bin/tolvar" "$@"
