#!/usr/bin/env bash
# Fuzzes every target (or the ones named), all at the same time, for a given time and prints,
# per target, the executions, the crashes and the new corpus entries found.
#   scripts/fuzz.sh SECONDS [JOBS] [TARGET ...]
# The targets are built with clang, ASan + UBSan and asserts on into build-fuzz/ (or
# $FUZZ_BUILD_DIR). Each target starts from its stored corpus (tests/fuzz/corpus/<target>) in a
# scratch folder; crashes are kept there and their paths printed. Copy a crash into
# tests/fuzz/regressions/<target>/ once it is fixed, so CI replays it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [ $# -lt 1 ]; then
  echo "usage: scripts/fuzz.sh SECONDS [JOBS] [TARGET ...]" >&2
  exit 2
fi
seconds="$1"; shift
jobs="${1:-1}"; [ $# -gt 0 ] && shift
build_dir="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
"$root/scripts/install-deps.sh"
CC=clang CXX=clang++ cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPENNIVO_SANITIZE=ON -DPENNIVO_FUZZ=ON -DPENNIVO_BUILD_BENCH=OFF ${CMAKE_ARGS:-} >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(ls "$root/tests/fuzz/corpus")
fi
cmake --build "$build_dir" -j"$(nproc)" --target $(printf 'fuzz_%s ' "${targets[@]}") >/dev/null
scratch="$(mktemp -d "${TMPDIR:-/tmp}/pennivo-fuzz-XXXXXX")"
# Every target runs at the same time, each with JOBS jobs.
for t in "${targets[@]}"; do
  work="$scratch/$t"
  mkdir -p "$work/corpus" "$work/artifacts"
  cp "$root/tests/fuzz/corpus/$t/"* "$work/corpus/" 2>/dev/null || true
  ls "$work/corpus" | wc -l >"$work/before"
  (cd "$work" && ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy \
     "$build_dir/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -jobs="$jobs" -workers="$jobs" \
       -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$work/corpus" >"$work/run.log" 2>&1) &
done
wait
printf '%-16s %12s %8s %12s\n' target executions crashes new-entries
status=0
for t in "${targets[@]}"; do
  work="$scratch/$t"
  execs=$(cat "$work"/fuzz-*.log "$work/run.log" 2>/dev/null | awk '/stat::number_of_executed_units/ {s += $2} END {print s + 0}')
  crashes=$(ls "$work/artifacts" | wc -l)
  after=$(ls "$work/corpus" | wc -l)
  printf '%-16s %12s %8s %12s\n' "$t" "$execs" "$crashes" "$((after - $(cat "$work/before")))"
  if [ "$crashes" -gt 0 ]; then
    status=1
    ls "$work/artifacts" | sed "s|^|  $work/artifacts/|"
  fi
done
echo "scratch folder: $scratch"
exit $status
