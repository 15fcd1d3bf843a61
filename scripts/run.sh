#!/usr/bin/env bash
# Builds Korvaline and starts the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" build
exec "$root/build/bin/korvaline" "$@"
