#!/usr/bin/env bash
# Builds everything once more with clang, AddressSanitizer and UndefinedBehaviorSanitizer (any
# finding aborts; asserts on) into build-sanitize/ (or $SANITIZE_BUILD_DIR), runs the whole test
# suite under it, and replays every stored fuzz input (corpora and reproducers) through its
# libFuzzer target: a replay only, no new fuzzing.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${SANITIZE_BUILD_DIR:-$root/build-sanitize}"
"$root/scripts/install-deps.sh"
CC=clang CXX=clang++ cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPENNIVO_SANITIZE=ON -DPENNIVO_FUZZ=ON -DPENNIVO_BUILD_BENCH=OFF ${CMAKE_ARGS:-} >/dev/null
cmake --build "$build_dir" -j"$(nproc)"
cd "$build_dir"
# The Java VM of the bridge tests keeps memory it never frees; its leaks are not ours.
export LSAN_OPTIONS="suppressions=$root/tests/fuzz/lsan-suppressions.txt:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --output-on-failure -j"$(nproc)" "$@"
