#!/usr/bin/env bash
# Builds everything once more with clang and ThreadSanitizer (PENNIVO_TSAN=ON) into build-tsan/
# (or $TSAN_BUILD_DIR) and runs the whole test suite under it. Reports from inside libraries
# that are not built with ThreadSanitizer (the loopback test back end's cpp-httplib) are left
# out by library in tests/tsan-suppressions.txt; any other report fails its test.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${TSAN_BUILD_DIR:-$root/build-tsan}"
"$root/scripts/install-deps.sh"
CC=clang CXX=clang++ cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPENNIVO_TSAN=ON -DPENNIVO_BUILD_BENCH=OFF ${CMAKE_ARGS:-} >/dev/null
cmake --build "$build_dir" -j"$(nproc)"
cd "$build_dir"
# A report fails the test that raised it (ThreadSanitizer's exit code at the end of the process).
export TSAN_OPTIONS="suppressions=$root/tests/tsan-suppressions.txt:second_deadlock_stack=1"
ctest --output-on-failure -j"$(nproc)" "$@"
