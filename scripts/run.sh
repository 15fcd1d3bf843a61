#!/usr/bin/env bash
# Builds the program (and only what it needs: no tests, no benchmarks) and
# starts it. scripts/test.sh builds the rest.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup-deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja >/dev/null
cmake --build "$root/build" --parallel "$(nproc)" --target korvaline
exec "$root/build/bin/korvaline" "$@"
