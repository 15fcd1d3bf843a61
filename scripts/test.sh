#!/usr/bin/env bash
# Builds Korvaline and runs every test.
#   scripts/test.sh [--sanitize | --portable-fp] [--werror]
#     --sanitize     build into build-sanitize with AddressSanitizer and
#                    UndefinedBehaviorSanitizer instead of into build, with the
#                    fuzz targets, each fuzzed for a few seconds as a test
#     --portable-fp  build the Qt-free program, tests and benchmarks into
#                    build-portable with the portable arithmetic that other
#                    processors get (no x87 instructions written by hand)
#     --werror       treat compiler warnings as errors (CI does)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=build; opts=(); werror=OFF
for arg in "$@"; do
  case "$arg" in
    # A sanitized extension module cannot load into a plain interpreter.
    --sanitize) dir=build-sanitize; opts+=(-DKORVALINE_SANITIZE=ON -DKORVALINE_FUZZ=ON -DKORVALINE_BUILD_BENCH=OFF -DKORVALINE_PYTHON=OFF -DCMAKE_BUILD_TYPE=Debug) ;;
    --portable-fp) dir=build-portable; opts+=(-DKORVALINE_BUILD_GUI=OFF -DCMAKE_CXX_FLAGS=-DKORVALINE_PORTABLE_FP) ;;
    --werror) werror=ON ;;
    *) echo "usage: scripts/test.sh [--sanitize | --portable-fp] [--werror]" >&2; exit 1 ;;
  esac
done
# Always said, so that a build folder does not keep the last run's choice.
opts+=(-DKORVALINE_WERROR=$werror)
"$root/scripts/build.sh" "$dir" "${opts[@]}"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cd "$root/$dir"
# Every test case is a process of its own; they share no files (each makes
# its own temporary folder and start file), so they run side by side.
ctest --output-on-failure --timeout 1500 --parallel "$(nproc)"
