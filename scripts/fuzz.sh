#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/fuzz_*.cpp, the `fuzz` CMake preset) and runs each for a set time.
#
#   scripts/fuzz.sh           every target for FUZZ_SECONDS (default 60) seconds, one after the other
#   scripts/fuzz.sh --smoke   every target for FUZZ_SECONDS (default 5) seconds, all at once (make test)
#
# Each target starts from the committed seeds and regression inputs in fuzz/corpus/<target>/ (read only)
# and keeps what it learns in <build>/corpus/<target>/. A smoke run starts from the seeds alone, into a
# folder of its own emptied first: libFuzzer replays every input it is given before its time counts, and what
# long runs learned (thousands of inputs, slow ones among them) stretched make test's 5 s to 80. A finding is
# written to <build>/findings/ and fails the run. The summary gives, per target, the executions, the coverage
# (code points and features reached) and the corpus size. Environment: FUZZ_SECONDS, FUZZ_BUILD_DIR (default
# build/fuzz), FUZZ_TARGETS (names of the targets to run, separated by spaces; default all).
#
# The build links the libraries the targets drive instrumented (cmake/fuzz.cmake): the first configure builds
# them from Debian's source, later ones find them in the cache. For the comparison with the packaged libraries,
# a folder configured once with -DVARNHOLT_FUZZ_INSTRUMENTED=OFF keeps that setting:
#   cmake --preset fuzz -B build/fuzz-packaged -DVARNHOLT_FUZZ_INSTRUMENTED=OFF
#   FUZZ_BUILD_DIR=build/fuzz-packaged scripts/fuzz.sh
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root" || exit 2

mode=long
[ "${1:-}" = "--smoke" ] && mode=smoke
if [ "$mode" = smoke ]; then seconds=${FUZZ_SECONDS:-5}; else seconds=${FUZZ_SECONDS:-60}; fi
build=${FUZZ_BUILD_DIR:-$root/build/fuzz}

# 1. Build.
cmake --preset fuzz -B "$build" >/dev/null || exit 1
cmake --build "$build" --target fuzzers -j8 >/dev/null || { cmake --build "$build" --target fuzzers -j1; exit 1; }

# 2. Run one target: fuzz <name>; leaves <build>/logs/<name>.log and the exit code in <name>.rc.
mkdir -p "$build/logs" "$build/findings"
work_corpus() { if [ "$mode" = smoke ]; then echo "$build/smoke-corpus/$1"; else echo "$build/corpus/$1"; fi; }
fuzz() {
  local name=$1 seeds="$root/fuzz/corpus/$1" work
  work=$(work_corpus "$1")
  [ "$mode" = smoke ] && rm -rf "$work"
  mkdir -p "$work" "$seeds"
  # -max_len: the folder strings reach 2999 characters. -timeout: a few hundred bytes may claim a picture as
  # large as the store takes (100 million pixels), which the codecs then rightly decode: under the sanitizer,
  # with libFuzzer running such an input twice to look for leaks, on a loaded machine that took 18 s. A
  # single input taking a minute is a hang.
  # Leaks that are the libraries' own, not ours, are named in fuzz/leak-suppressions.txt.
  LSAN_OPTIONS="suppressions=$root/fuzz/leak-suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}" \
  "$build/$name" -max_total_time="$seconds" -max_len=8192 -timeout=60 -print_final_stats=1 \
    -artifact_prefix="$build/findings/$name-" "$work" "$seeds" >"$build/logs/$name.log" 2>&1
  echo $? >"$build/logs/$name.rc"
}

# The targets are the sources cmake/fuzz.cmake makes them from: a program left in the build folder by a
# target since removed or renamed is not run.
targets=()
for source in "$root"/fuzz/fuzz_*.cpp; do
  name=$(basename "$source" .cpp)
  [ -z "${FUZZ_TARGETS:-}" ] || [[ " $FUZZ_TARGETS " == *" $name "* ]] || continue
  [ -x "$build/$name" ] || { echo "fuzz: $name was not built in $build"; exit 1; }
  targets+=("$name")
done
[ ${#targets[@]} -gt 0 ] || { echo "fuzz: no targets to run (FUZZ_TARGETS: ${FUZZ_TARGETS:-all})"; exit 1; }

echo "fuzz: ${#targets[@]} targets, ${seconds} s each ($mode)"
if [ "$mode" = smoke ]; then
  for name in "${targets[@]}"; do fuzz "$name" & done
  wait
else
  for name in "${targets[@]}"; do fuzz "$name"; done
fi

# 3. Summary: executions from the final statistics, coverage from the last status line.
status=0
printf '%-26s %12s %8s %8s %8s  %s\n' target executions cov ft corpus result
for name in "${targets[@]}"; do
  log="$build/logs/$name.log"
  rc=$(cat "$build/logs/$name.rc" 2>/dev/null || echo 1)
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  line=$(grep -E '^#[0-9]+[[:space:]].*cov: ' "$log" | tail -1)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$line")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$line")
  corpus=$(find "$(work_corpus "$name")" "$root/fuzz/corpus/$name" -type f 2>/dev/null | wc -l)
  result=ok
  if [ "$rc" != 0 ]; then
    result="FAILED (log: $log)"
    status=1
  fi
  printf '%-26s %12s %8s %8s %8s  %s\n' "$name" "${runs:-?}" "${cov:-?}" "${ft:-?}" "$corpus" "$result"
done
if [ $status != 0 ]; then
  echo "fuzz: findings in $build/findings/ (replay one with: $build/<target> <file>)"
  for name in "${targets[@]}"; do
    [ "$(cat "$build/logs/$name.rc")" != 0 ] && grep -E 'property violated|runtime error|ERROR:' "$build/logs/$name.log" | head -3
  done
fi
exit $status
