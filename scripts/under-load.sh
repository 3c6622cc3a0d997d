#!/usr/bin/env bash
# Runs Windows-side and end-to-end tests again and again while other processes keep half of the
# processors busy, as a loaded machine would: a test that holds only on an idle machine shows here.
#
#   scripts/under-load.sh [-n RUNS] [-j PARALLEL] [-b BUSY] REGEX...
#
# Each REGEX picks CTest tests of the Windows test preset (scripts/windows-test-preset.sh), run one at a
# time RUNS times each (default 10), PARALLEL copies side by side (default 1). BUSY processors spin for
# the whole run (default half of them). Prints one line per run, then each test's tally; a failing run's
# output, which names the shell's trace and the last screenshot, is kept in build/under-load/.
set -uo pipefail
cd "$(dirname "$0")/.."

runs=10 parallel=1 busy=$(( $(nproc) / 2 ))
while getopts "n:j:b:" opt; do
  case $opt in
    n) runs=$OPTARG ;;
    j) parallel=$OPTARG ;;
    b) busy=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -gt 0 ] || { echo "usage: $0 [-n RUNS] [-j PARALLEL] [-b BUSY] REGEX..." >&2; exit 2; }

preset=$(bash scripts/windows-test-preset.sh)
out=build/under-load
mkdir -p "$out"

spinners=()
for _ in $(seq 1 "$busy"); do
  ( while :; do :; done ) &
  spinners+=($!)
done
trap 'kill "${spinners[@]}" 2>/dev/null' EXIT

status=0
for regex in "$@"; do
  passed=0 failed=0
  for run in $(seq 1 "$runs"); do
    pids=()
    for copy in $(seq 1 "$parallel"); do
      log="$out/$(echo "$regex" | tr -c 'A-Za-z0-9_\n' '_')-$run-$copy.log"
      ( ctest --preset "$preset" -R "$regex" --output-on-failure >"$log" 2>&1 ) &
      pids+=("$!:$log")
    done
    for entry in "${pids[@]}"; do
      pid=${entry%%:*} log=${entry#*:}
      if wait "$pid"; then
        passed=$((passed + 1)); rm -f "$log"
        echo "$regex run $run: passed"
      else
        failed=$((failed + 1)); status=1
        echo "$regex run $run: FAILED (output in $log)"
      fi
    done
  done
  echo "== $regex: $passed passed, $failed failed under $busy busy processors"
done
exit $status
