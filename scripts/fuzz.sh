#!/usr/bin/env bash
# Fuzzes every target (or the ones named) for a given time and prints, per target, the
# executions, the coverage at the end (libFuzzer's cov and ft), the crashes and leaks, and the
# new corpus entries found.
#   scripts/fuzz.sh SECONDS [JOBS] [TARGET ...]
# The targets are built with clang, ASan + UBSan and asserts on into build-fuzz/ (or
# $FUZZ_BUILD_DIR); leaks are looked for (only the Java VM's own are suppressed). Each target
# starts from its stored corpus (tests/fuzz/corpus/<target>) and the seeds its build made from
# the shipped files, in a scratch folder; findings are kept there and their paths printed. Copy a
# finding into tests/fuzz/regressions/<target>/ once it is fixed, so CI replays it.
# FUZZ_PARALLEL (default: all) caps how many targets run at the same time, each with JOBS jobs.
# The targets keep their own temporary files in /dev/shm when it is there (FUZZ_TARGET_TMPDIR
# names another folder).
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
cmake --build "$build_dir" -j"$(nproc)" --target $(printf 'fuzz_%s ' "${targets[@]}") fuzz_seeds >/dev/null
parallel="${FUZZ_PARALLEL:-${#targets[@]}}"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/pennivo-fuzz-XXXXXX")"
# The targets' own writable folders: in memory where there is room (the game syncs each file
# it writes, which on a disk slows every input down).
target_tmp="${FUZZ_TARGET_TMPDIR:-}"
if [ -z "$target_tmp" ]; then
  target_tmp="${TMPDIR:-/tmp}"
  [ -d /dev/shm ] && [ -w /dev/shm ] && target_tmp=/dev/shm
fi
export LSAN_OPTIONS="suppressions=$root/tests/fuzz/lsan-suppressions.txt:print_suppressions=0"
export ASAN_OPTIONS="detect_leaks=1"
export SDL_AUDIODRIVER=dummy

run_target() {
  local t="$1" work="$scratch/$1"
  mkdir -p "$work/corpus" "$work/artifacts"
  cp "$root/tests/fuzz/corpus/$t/"* "$work/corpus/" 2>/dev/null || true
  cp "$build_dir/tests/fuzz/seeds/$t/"* "$work/corpus/" 2>/dev/null || true
  ls "$work/corpus" | wc -l >"$work/before"
  (cd "$work" && TMPDIR="$target_tmp" "$build_dir/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -jobs="$jobs" -workers="$jobs" \
     -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$work/corpus" >"$work/run.log" 2>&1) || true
}

running=0
for t in "${targets[@]}"; do
  if [ "$running" -ge "$parallel" ]; then
    wait -n
    running=$((running - 1))
  fi
  run_target "$t" &
  running=$((running + 1))
done
wait

printf '%-22s %12s %8s %8s %8s %12s\n' target executions cov ft findings new-entries
status=0
for t in "${targets[@]}"; do
  work="$scratch/$t"
  # With jobs, each job writes its own log and the main log repeats their final stats.
  logs=()
  for log in "$work"/fuzz-*.log; do [ -e "$log" ] && logs+=("$log"); done
  [ ${#logs[@]} -eq 0 ] && logs=("$work/run.log")
  execs=$(cat "${logs[@]}" | awk '/stat::number_of_executed_units/ {s += $2} END {print s + 0}')
  # The last status line of each job holds its coverage; the best job's is the target's.
  cov=$(cat "${logs[@]}" | grep -aoE ' cov: [0-9]+' | awk '{if ($2 > m) m = $2} END {print m + 0}')
  ft=$(cat "${logs[@]}" | grep -aoE ' ft: [0-9]+' | awk '{if ($2 > m) m = $2} END {print m + 0}')
  findings=$(ls "$work/artifacts" | wc -l)
  # A leak or another sanitizer report that ended a job without an artifact counts too.
  reports=$(cat "${logs[@]}" | grep -acE '^==[0-9]+==ERROR|^SUMMARY: (Address|Leak|UndefinedBehavior)Sanitizer' || true)
  if [ "$findings" -eq 0 ] && [ "$reports" -gt 0 ]; then findings=1; fi
  after=$(ls "$work/corpus" | wc -l)
  printf '%-22s %12s %8s %8s %8s %12s\n' "$t" "$execs" "$cov" "$ft" "$findings" "$((after - $(cat "$work/before")))"
  if [ "$findings" -gt 0 ]; then
    status=1
    ls "$work/artifacts" | sed "s|^|  $work/artifacts/|"
    [ "$reports" -gt 0 ] && echo "  sanitizer reports in $work/*.log"
  fi
done
echo "scratch folder: $scratch"
exit $status
