#!/usr/bin/env bash
# Phone photos of the HEIF family in the running shell under Wine, beside qimgv (bench/heif_bench.py): 18 HEIC
# photos of 4032 x 3024 with thumbnail items of 320 (heif-enc --thumb, as phones write them) and the same 18
# without, made once from camera-like pictures and kept.
#
#   scripts/bench-heif.sh          (make bench runs it)
#
# A third set of 18 stores each photo as phones do, a grid of 512 x 512 tiles (tests/pictures/make_tiled_heic.py,
# about a minute and a half on 6 processors).
#
# Environment: BENCH_WINDOWS_DIR (the build's folder, as scripts/bench.sh), BENCH_HEIF_RUNS (default 3),
# BENCH_HEIF_BEFORE (another build's Varnholt.exe, measured in the same run, interleaved: before and after).
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
preset=$(bash "$root/scripts/windows-test-preset.sh")
[ "$preset" = win64 ] && export VARNHOLT_PROGRAM_BITS=64
win_dir=${BENCH_WINDOWS_DIR:-$root/build/$preset}
with=$win_dir/bench-heic-thumbs
without=$win_dir/bench-heic-plain
tiled=$win_dir/bench-heic-tiled
mkdir -p "$with" "$without" "$tiled"

# x265's fastest preset: the pictures are made once, and their decode, not their encode, is measured.
make_one() {
  local i=$1 with=$2 without=$3 source
  [ -s "$with/phone_$i.heic" ] && [ -s "$without/phone_$i.heic" ] && return 0
  source=$(mktemp --suffix=.jpg)
  convert -seed "$i" -size 1008x756 plasma:fractal -resize '4032x3024!' -attenuate 0.15 +noise Gaussian \
    -quality 92 "$source"
  heif-enc -q 70 -p preset=ultrafast --thumb 320 -o "$with/phone_$i.part.heic" "$source" >/dev/null &&
    mv "$with/phone_$i.part.heic" "$with/phone_$i.heic"
  heif-enc -q 70 -p preset=ultrafast -o "$without/phone_$i.part.heic" "$source" >/dev/null &&
    mv "$without/phone_$i.part.heic" "$without/phone_$i.heic"
  rm -f "$source"
}
export -f make_one
missing=$(for i in $(seq -w 1 18); do
  [ -s "$with/phone_$i.heic" ] && [ -s "$without/phone_$i.heic" ] || echo "$i"
done)
if [ -n "$missing" ]; then
  echo "bench: making $(echo "$missing" | wc -l) HEIC photos of 4032 x 3024 (about a minute)" >&2
  echo "$missing" | xargs -P 4 -I{} bash -c 'make_one "$@"' _ {} "$with" "$without"
fi

make_tiled() {
  local i=$1 tiled=$2 root=$3 source
  [ -s "$tiled/phone_$i.heic" ] && return 0
  source=$(mktemp --suffix=.png)
  convert -seed "$i" -size 1008x756 plasma:fractal -resize '4032x3024!' -attenuate 0.15 +noise Gaussian "$source"
  python3 "$root/tests/pictures/make_tiled_heic.py" "$source" "$tiled/phone_$i.part.heic" --tile 512 --quality 70 &&
    mv "$tiled/phone_$i.part.heic" "$tiled/phone_$i.heic"
  rm -f "$source"
}
export -f make_tiled
missing=$(for i in $(seq -w 1 18); do [ -s "$tiled/phone_$i.heic" ] || echo "$i"; done)
if [ -n "$missing" ]; then
  echo "bench: making $(echo "$missing" | wc -l) tiled HEIC photos of 4032 x 3024 (a minute or two)" >&2
  echo "$missing" | xargs -P 6 -I{} bash -c 'make_tiled "$@"' _ {} "$tiled" "$root"
fi

(cd "$root" && cmake --preset "$preset" >/dev/null && cmake --build "$win_dir" -j8 --target Varnholt >/dev/null) ||
  exit 1
echo "bench: timing the HEIC pages and the large preview by the shell's trace, and qimgv's cold pages" >&2
VARNHOLT_BUILD_DIR=$win_dir PYTHONPATH=$root/tests/bench:$root/bench PYTHONDONTWRITEBYTECODE=1 \
  python3 "$root/bench/heif_bench.py" --with-thumbnails "$with" --without-thumbnails "$without" --tiled "$tiled" \
    --runs "${BENCH_HEIF_RUNS:-3}" ${BENCH_HEIF_BEFORE:+--before-exe "$BENCH_HEIF_BEFORE"}
