#!/usr/bin/env bash
# A camera folder flipped through with a held key, the build this tree started from beside the current one,
# in one run (bench/held_key_bench.py): 214 photos of 4000 x 3000 with the 160 x 120 EXIF thumbnail cameras
# write, and the same photos without it; ] held for 3 s at 30 repeats a second, the shell held to 15, 4 and 2
# processors (taskset; fewer where the machine has fewer).
#
#   scripts/bench-held-key.sh            (make bench runs it last)
#
# Environment: BENCH_WINDOWS_DIR (the current build's folder, as scripts/bench.sh), BENCH_BASE and
# BENCH_BASE_DIR (the commit to compare with and where it is built, as scripts/bench.sh: by default main's
# merge-base, in build/bench-base), BENCH_HELD_CPUS (default 15,4,2), BENCH_HELD_RUNS (rounds, default 1).
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
preset=$(bash "$root/scripts/windows-test-preset.sh")
[ "$preset" = win64 ] && export VARNHOLT_PROGRAM_BITS=64
win_dir=${BENCH_WINDOWS_DIR:-$root/build/$preset}
base_dir=${BENCH_BASE_DIR:-$root/build/bench-base}

# 1. The build before: the commit scripts/bench.sh compares with, built where its step 4b builds it.
base=${BENCH_BASE:-}
if [ -z "$base" ]; then
  main_ref=$(git -C "$root" rev-parse --verify -q main || git -C "$root" rev-parse --verify -q origin/main || true)
  [ -n "$main_ref" ] && base=$(git -C "$root" merge-base HEAD "$main_ref" 2>/dev/null || true)
fi
builds=()
if [ -n "$base" ] && [ "$base" != none ] && base=$(git -C "$root" rev-parse --verify -q "$base^{commit}") &&
   [ "$base" != "$(git -C "$root" rev-parse HEAD)" ]; then
  if [ "$(cat "$base_dir/commit" 2>/dev/null)" != "$base" ]; then
    rm -rf "$base_dir/src" && mkdir -p "$base_dir/src" && git -C "$root" archive "$base" | tar -x -C "$base_dir/src" &&
      echo "$base" >"$base_dir/commit"
  fi
  if cmake -S "$base_dir/src" -B "$base_dir/$preset" --preset "$preset" >/dev/null 2>&1 &&
     cmake --build "$base_dir/$preset" -j8 --target Varnholt >/dev/null 2>&1; then
    builds+=(--build "before=$base_dir/$preset")
  else
    echo "bench: the shell of ${base:0:7} did not build" >&2
  fi
else
  echo "bench: no commit to compare with: the held key is timed for this tree alone" >&2
fi
# 2. The current build.
(cd "$root" && cmake --preset "$preset" >/dev/null && cmake --build "$win_dir" -j8 --target Varnholt >/dev/null) || exit 1
builds+=(--build "after=$win_dir")

# 3. The photos: the 18 of 4000 x 3000 that scripts/bench.sh makes, each under several camera names.
photos=$win_dir/bench-photos-4000
mkdir -p "$photos"
for i in $(seq -w 1 18); do
  [ -s "$photos/camera_$i.jpg" ] || convert -seed "$i" -size 1000x750 plasma:fractal -resize '4000x3000!' \
    -attenuate 0.4 +noise Gaussian -quality 90 "$photos/camera_$i.jpg"
done
python3 "$root/bench/camera_folder.py" "$photos" "$win_dir/bench-camera-thumbs" 214 || exit 1
python3 "$root/bench/camera_folder.py" "$photos" "$win_dir/bench-camera-plain" 214 --no-thumbnails || exit 1

echo "bench: holding ] through 214 camera photos, before and after, by the shells' traces (load $(cut -d' ' -f1-3 /proc/loadavg))" >&2
PYTHONPATH=$root/tests/bench PYTHONDONTWRITEBYTECODE=1 python3 "$root/bench/held_key_bench.py" "${builds[@]}" \
  --folder "thumbnails=$win_dir/bench-camera-thumbs" --folder "plain=$win_dir/bench-camera-plain" \
  --cpus "${BENCH_HELD_CPUS:-15,4,2}" --runs "${BENCH_HELD_RUNS:-1}"
echo "Load average (1, 5, 15 min) after the held-key runs: $(cut -d' ' -f1-3 /proc/loadavg)"
