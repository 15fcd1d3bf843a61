#!/usr/bin/env bash
# Builds Korvaline and runs every test. With --sanitize, builds into
# build-sanitize with AddressSanitizer and UndefinedBehaviorSanitizer instead.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=build; opts=()
if [ "${1:-}" = "--sanitize" ]; then
  dir=build-sanitize; opts=(-DKORVALINE_SANITIZE=ON -DKORVALINE_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug)
fi
# The tree builds without warnings; CI keeps it that way.
[ "${CI:-}" = "true" ] && opts+=(-DKORVALINE_WERROR=ON)
"$root/scripts/build.sh" "$dir" "${opts[@]}"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cd "$root/$dir"
ctest --output-on-failure --timeout 1500
