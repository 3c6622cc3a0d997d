#!/usr/bin/env bash
# Builds and runs both benchmark programs and prints one table of figures and target ratios.
#
#   scripts/bench.sh            (make bench)
#
# Environment:
#   BENCH_NATIVE_DIR, BENCH_WIN32_DIR  build folders (default build/native and build/win32, the presets')
#   BENCH_SECONDS                      seconds of frames per screen under Wine (default 6)
#   BENCH_ROUNDS                       rounds of the Windows grid measurement (default 3)
# The raw outputs stay in the build folders: bench-native.json and bench-win32.txt.
# Benchmarks report figures; a missed target is shown in the table, not turned into a failure. The exit
# status is non-zero only when a program could not be built or run.
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
native_dir=${BENCH_NATIVE_DIR:-$root/build/native}
win32_dir=${BENCH_WIN32_DIR:-$root/build/win32}
seconds=${BENCH_SECONDS:-6}
rounds=${BENCH_ROUNDS:-3}
status=0
load_before=$(cut -d' ' -f1-3 /proc/loadavg)

# 1. Native: Google Benchmark, medians of five repetitions in random order.
native_json=$native_dir/bench-native.json
rm -f "$native_json"
echo "bench: building the native benchmark in $native_dir" >&2
if cmake -S "$root" -B "$native_dir" --preset native >/dev/null &&
   cmake --build "$native_dir" -j8 --target bench_native >/dev/null; then
  echo "bench: running the native benchmark (about 30 s)" >&2
  "$native_dir/bench_native" --benchmark_repetitions=5 --benchmark_min_time=0.2 \
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
    --benchmark_format=json --benchmark_out="$native_json" >/dev/null 2>&1 || status=1
else
  echo "bench: the native benchmark did not build" >&2
  status=1
fi

# 2. The pictures the Windows program decodes: 18 JPEGs of 1600 x 1200 with photo-like detail, made once.
pictures=$win32_dir/bench-pictures
mkdir -p "$pictures"
missing=()
for i in $(seq -w 1 18); do
  [ -s "$pictures/photo_$i.jpg" ] || missing+=("$i")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "bench: making ${#missing[@]} test pictures" >&2
  printf '%s\n' "${missing[@]}" | xargs -P 4 -I{} \
    convert -seed {} -size 1600x1200 plasma:fractal -quality 90 "$pictures/photo_{}.jpg"
fi

# 3. Windows: the benchmark program under Wine on a private display, run in the pictures' folder.
win32_out=$win32_dir/bench-win32.txt
rm -f "$win32_out"
echo "bench: building the Windows benchmark in $win32_dir" >&2
if cmake -S "$root" -B "$win32_dir" --preset win32 >/dev/null &&
   cmake --build "$win32_dir" -j8 --target varnholt_bench >/dev/null; then
  echo "bench: running the Windows benchmark under Wine (a few minutes under emulation)" >&2
  (cd "$pictures" && VARNHOLT_WINE_EXEC_TIMEOUT=${VARNHOLT_WINE_EXEC_TIMEOUT:-900} \
     "$root/tests/bench/wine-exec" "$win32_dir/varnholt_bench.exe" "$seconds" "$rounds") \
     >"$win32_out" 2>"$win32_dir/bench-win32.stderr" || status=1
  grep -v '^figure ' "$win32_out" | sed 's/^/  wine: /' >&2
else
  echo "bench: the Windows benchmark did not build" >&2
  status=1
fi

# 4. One table.
echo
echo "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'); $(wine --version 2>/dev/null)"
# The machine may be shared: the load says how much else ran beside the figures.
echo "Load average (1, 5, 15 min): $load_before at the start, $(cut -d' ' -f1-3 /proc/loadavg) at the end"
python3 "$root/bench/report.py" "$native_json" "$win32_out"
exit $status
