#!/usr/bin/env bash
# The grid's work ahead of need, beside the build before it, in one run (bench/ahead_bench.py): the same
# sources at BENCH_BEFORE_REF (default: the commit this work started from) are exported and built for the
# Windows preset in a folder of their own, and both shells are timed by their own traces, alternating.
#
#   scripts/bench-ahead.sh [PEERS_OUTPUT [NATIVE_JSON]]
#       (make bench runs it with the peers' figures and the native benchmark's, for the WebP and AVIF pages)
#
# Environment: BENCH_WINDOWS_DIR (the current build's folder, as scripts/bench.sh), BENCH_BEFORE_REF,
# BENCH_AHEAD_RUNS (runs of each row, default 3), BENCH_AHEAD_ROWS (which rows, as ahead_bench.py's --rows).
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
preset=$(bash "$root/scripts/windows-test-preset.sh")
[ "$preset" = win64 ] && export VARNHOLT_PROGRAM_BITS=64
win_dir=${BENCH_WINDOWS_DIR:-$root/build/$preset}
before_ref=${BENCH_BEFORE_REF:-cae34e3}
before=$win_dir/bench-before
peers=${1:-}
native=${2:-}

# 1. The build before, made once per commit.
if [ "$(cat "$before/ref" 2>/dev/null)" != "$(git -C "$root" rev-parse "$before_ref")" ] || [ ! -x "$before/src/build/$preset/Varnholt.exe" ]; then
  echo "bench: building Varnholt.exe at $before_ref in $before" >&2
  rm -rf "$before"
  mkdir -p "$before/src"
  git -C "$root" archive "$before_ref" | tar -x -C "$before/src" || exit 1
  (cd "$before/src" && cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset" -j8 --target Varnholt >/dev/null) || exit 1
  git -C "$root" rev-parse "$before_ref" >"$before/ref"
fi
# 2. The current build.
(cd "$root" && cmake --preset "$preset" >/dev/null && cmake --build "$win_dir" -j8 --target Varnholt >/dev/null) || exit 1

# 3. The pictures scripts/bench.sh makes (made here too when this runs alone).
pictures=$win_dir/bench-pictures
photos=$win_dir/bench-photos-4000
mkdir -p "$pictures" "$photos"
for i in $(seq -w 1 18); do
  [ -s "$pictures/photo_$i.jpg" ] || convert -seed "$i" -size 1600x1200 plasma:fractal -quality 90 "$pictures/photo_$i.jpg"
  [ -s "$photos/camera_$i.jpg" ] || convert -seed "$i" -size 1000x750 plasma:fractal -resize '4000x3000!' \
    -attenuate 0.4 +noise Gaussian -quality 90 "$photos/camera_$i.jpg"
done
webp=$win_dir/bench-webp
bash "$root/scripts/bench-kinds.sh" "$pictures" "$webp" "$win_dir/bench-kinds" || exit 1

echo "bench: timing the work ahead of need, before ($before_ref) and now, by the shells' traces" >&2
VARNHOLT_BUILD_DIR=$win_dir PYTHONPATH=$root/tests/bench PYTHONDONTWRITEBYTECODE=1 \
  python3 "$root/bench/ahead_bench.py" --build "before=$before/src/build/$preset" --build "after=$win_dir" \
    --pictures "$pictures" --photos "$photos" --webp "$webp" --work "$win_dir/bench-ahead" --runs "${BENCH_AHEAD_RUNS:-3}" \
    ${peers:+--peers "$peers"} ${native:+--native "$native"} ${BENCH_AHEAD_ROWS:+--rows "$BENCH_AHEAD_ROWS"}
