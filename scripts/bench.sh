#!/usr/bin/env bash
# Builds and runs both benchmark programs and prints one table of figures and target ratios.
#
#   scripts/bench.sh            (make bench)
#
# Environment:
#   BENCH_NATIVE_DIR, BENCH_WINDOWS_DIR  build folders (default build/native and the Windows preset's folder:
#                                      build/win32, or build/win64 where this kernel runs no 32-bit programs)
#   BENCH_SECONDS                      seconds of frames per screen under Wine (default 6)
#   BENCH_ROUNDS                       rounds of the Windows grid measurement (default 3)
#   BENCH_SHELL_SECONDS                seconds of each processor-use window of the running shell (default 10)
#   BENCH_BASE                         the commit to measure beside this tree, in the same run (default: the
#                                      merge-base of HEAD and main, when it is not HEAD itself); "none" skips it
#   BENCH_BASE_DIR                     where that commit is unpacked and built (default build/bench-base)
# The raw outputs stay in the build folders: bench-native.json, bench-windows.txt and bench-shell.txt.
# Benchmarks report figures; a missed target is shown in the table, not turned into a failure. The exit
# status is non-zero only when a program could not be built or run.
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
# The Windows side runs the build that this machine's tests run (scripts/windows-test-preset.sh): the
# shipped i686 build, or the x86_64 build of the same sources under 64-bit Wine where 32-bit programs
# would only run through an emulator.
preset=$(bash "$root/scripts/windows-test-preset.sh")
if [ "$preset" = win64 ]; then
  export VARNHOLT_PROGRAM_BITS=64
  windows_build="x86_64 build under 64-bit Wine (this kernel runs no 32-bit programs)"
  wine_loader=/usr/lib/wine/wine64
else
  windows_build="i686 build (the shipped one) under Wine"
  wine_loader=wine
fi
export BENCH_WINDOWS_BUILD=$windows_build
native_dir=${BENCH_NATIVE_DIR:-$root/build/native}
win_dir=${BENCH_WINDOWS_DIR:-$root/build/$preset}
seconds=${BENCH_SECONDS:-6}
rounds=${BENCH_ROUNDS:-3}
status=0
load_before=$(cut -d' ' -f1-3 /proc/loadavg)

# 1. The pictures: 18 JPEGs of 1600 x 1200 with photo-like detail, made once, and the same photos as WebP and
# AVIF files (scripts/bench-kinds.sh), which the native page decodes and the WebP page of the shell read.
pictures=$win_dir/bench-pictures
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
webp_pictures=$win_dir/bench-webp
kinds=$win_dir/bench-kinds
bash "$root/scripts/bench-kinds.sh" "$pictures" "$webp_pictures" "$kinds" || status=1

# 2. Native: Google Benchmark, medians of five repetitions in random order.
native_json=$native_dir/bench-native.json
rm -f "$native_json"
echo "bench: building the native benchmark in $native_dir" >&2
if cmake -S "$root" -B "$native_dir" --preset native >/dev/null &&
   cmake --build "$native_dir" -j8 --target bench_native >/dev/null; then
  echo "bench: running the native benchmark (about 30 s)" >&2
  BENCH_CODEC_PICTURES=$kinds "$native_dir/bench_native" --benchmark_repetitions=5 --benchmark_min_time=0.2 \
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
    --benchmark_format=json --benchmark_out="$native_json" >/dev/null 2>&1 || status=1
else
  echo "bench: the native benchmark did not build" >&2
  status=1
fi

# The grid's memory figures decode a page of 18 copies of one 6000 x 4000 picture, made here once.
large=$win_dir/bench-large/large_6000x4000.jpg
if [ ! -s "$large" ]; then
  mkdir -p "$(dirname "$large")"
  convert -seed 1 -size 1500x1000 plasma:fractal -resize '6000x4000!' -quality 90 "$large"
fi

# The cold pages of photos as cameras take them: 18 JPEGs of 4000 x 3000 with photo-like grain, made once.
photos=$win_dir/bench-photos-4000
mkdir -p "$photos"
missing=()
for i in $(seq -w 1 18); do
  [ -s "$photos/camera_$i.jpg" ] || missing+=("$i")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "bench: making ${#missing[@]} camera-sized pictures" >&2
  printf '%s\n' "${missing[@]}" | xargs -P 4 -I{} convert -seed {} -size 1000x750 plasma:fractal \
    -resize '4000x3000!' -attenuate 0.4 +noise Gaussian -quality 90 "$photos/camera_{}.jpg"
fi

# 3. Windows: the benchmark program under Wine on a private display, run in the pictures' folder.
win_out=$win_dir/bench-windows.txt
rm -f "$win_out"
echo "bench: building the Windows benchmark and the shell in $win_dir: the $windows_build" >&2
if cmake -S "$root" -B "$win_dir" --preset "$preset" >/dev/null &&
   cmake --build "$win_dir" -j8 --target varnholt_bench Varnholt >/dev/null; then
  echo "bench: running the Windows benchmark under Wine (a few minutes under emulation)" >&2
  (cd "$pictures" && VARNHOLT_WINE_EXEC_TIMEOUT=${VARNHOLT_WINE_EXEC_TIMEOUT:-900} \
     "$root/tests/bench/wine-exec" "$win_dir/varnholt_bench.exe" "$seconds" "$rounds" \
       "..\\bench-large\\large_6000x4000.jpg" "..\\bench-photos-4000") \
     >"$win_out" 2>"$win_dir/bench-windows.stderr" || status=1
  grep -v '^figure ' "$win_out" | sed 's/^/  wine: /' >&2

  # 4. The running shell (Varnholt.exe) as a user meets it: processor use idle and while the pointer
  # moves, and the latency of keys typed into another Wine program beside it.
  shell_out=$win_dir/bench-shell.txt
  rm -f "$shell_out"
  echo "bench: measuring the running shell under Wine (about 3 minutes)" >&2
  VARNHOLT_BUILD_DIR=$win_dir PYTHONPATH=$root/tests/bench PYTHONDONTWRITEBYTECODE=1 \
    python3 "$root/bench/shell_bench.py" --pictures "$pictures" --work "$win_dir/bench-shell" \
      --seconds "${BENCH_SHELL_SECONDS:-10}" >"$shell_out" 2>"$win_dir/bench-shell.stderr" || status=1
  grep -v '^figure ' "$shell_out" | sed 's/^/  shell: /' >&2

  # The peer viewers' cold page of the same pictures, each with an empty cache (installed once).
  bash "$root/scripts/install-peers.sh" || echo "bench: the peer viewers could not be installed" >&2
  echo "bench: timing the peer viewers' cold page" >&2
  PYTHONPATH=$root/tests/bench PYTHONDONTWRITEBYTECODE=1 python3 "$root/bench/peers_bench.py" \
    --pictures "$pictures" >>"$shell_out" 2>>"$win_dir/bench-shell.stderr" || status=1
  PYTHONPATH=$root/tests/bench PYTHONDONTWRITEBYTECODE=1 python3 "$root/bench/peers_bench.py" \
    --pictures "$photos" --only qimgv --tag 4000 >>"$shell_out" 2>>"$win_dir/bench-shell.stderr" || status=1
  PYTHONPATH=$root/tests/bench PYTHONDONTWRITEBYTECODE=1 python3 "$root/bench/peers_bench.py" \
    --pictures "$webp_pictures" --only qimgv --tag webp >>"$shell_out" 2>>"$win_dir/bench-shell.stderr" || status=1
  grep '^[a-z]*: cold page' "$shell_out" | sed 's/^/  peers: /' >&2
  # A page of 18 DNG files from the key, beside qimgv's (with kimageformat-plugins) on the same files.
  echo "bench: timing a page of camera RAW files" >&2
  PYTHONPATH=$root/tests/bench PYTHONDONTWRITEBYTECODE=1 python3 "$root/bench/raw_bench.py" --build "$win_dir" \
    --photos "$pictures" --work "$win_dir" >>"$shell_out" 2>>"$win_dir/bench-shell.stderr" || status=1
  grep '^raw_t\|^qimgv: cold page (raw)' "$shell_out" | sed 's/^/  raw: /' >&2
else
  echo "bench: the Windows benchmark did not build" >&2
  status=1
fi

# 4b. Before and after, in this run: the same frames of the commit this tree started from (BENCH_BASE),
# unpacked with git archive and built in a folder of its own. Its native benchmark is built from this
# tree's benchmark sources where they still build against it (the same frames timed the same way), else
# from its own. The two sides alternate, two rounds each: the report takes the better native round of
# each side, and shows both rounds of the running shell (its frame rate follows the machine's load, so
# each round's processor use is also shown per frame shown).
base=${BENCH_BASE:-}
if [ -z "$base" ]; then
  main_ref=$(git -C "$root" rev-parse --verify -q main || git -C "$root" rev-parse --verify -q origin/main || true)
  [ -n "$main_ref" ] && base=$(git -C "$root" merge-base HEAD "$main_ref" 2>/dev/null || true)
  [ "$base" = "$(git -C "$root" rev-parse HEAD 2>/dev/null)" ] && base=""
fi
base_dir=${BENCH_BASE_DIR:-$root/build/bench-base}
pairs=$native_dir/bench-before-after.txt
rm -f "$pairs"
if [ -n "$base" ] && [ "$base" != none ] && base=$(git -C "$root" rev-parse --verify -q "$base^{commit}"); then
  echo "bench: building the commit this tree started from, ${base:0:7}, in $base_dir" >&2
  base_src=$base_dir/src
  if [ "$(cat "$base_dir/commit" 2>/dev/null)" != "$base" ]; then
    rm -rf "$base_src" && mkdir -p "$base_src" && git -C "$root" archive "$base" | tar -x -C "$base_src" &&
      echo "$base" >"$base_dir/commit"
  fi
  echo "figure base_commit 0 ${base:0:7}" >"$pairs"
  overlay=$base_dir/src-bench
  rm -rf "$overlay" && cp -a "$base_src" "$overlay" && rm -rf "$overlay/bench/native" &&
    cp -a "$root/bench/native" "$overlay/bench/native" && cp "$root/bench/bench_listing.h" "$overlay/bench/"
  base_native=""
  filter='BM_ListFrame$|BM_ListFrameScrolled|BM_PreviewFrame'
  if cmake -S "$overlay" -B "$base_dir/native-bench" --preset native >/dev/null 2>&1 &&
     cmake --build "$base_dir/native-bench" -j8 --target bench_native >/dev/null 2>&1; then
    base_native=$base_dir/native-bench/bench_native
  elif cmake -S "$base_src" -B "$base_dir/native" --preset native >/dev/null 2>&1 &&
       cmake --build "$base_dir/native" -j8 --target bench_native >/dev/null 2>&1; then
    base_native=$base_dir/native/bench_native
    echo "bench: this tree's benchmark sources do not build against ${base:0:7}: its own are timed" >&2
  fi
  if [ -n "$base_native" ]; then
    echo "bench: timing the list and preview frames before and after (about a minute)" >&2
    for round in 1 2; do
      for side in before after; do
        program=$native_dir/bench_native
        [ $side = before ] && program=$base_native
        "$program" --benchmark_filter="$filter" --benchmark_repetitions=5 --benchmark_min_time=0.2 \
          --benchmark_report_aggregates_only=true --benchmark_format=json \
          --benchmark_out="$base_dir/native-$side-$round.json" >/dev/null 2>&1 || status=1
      done
    done
    python3 - "$base_dir" >>"$pairs" <<'PY' || status=1
import json, sys
best = {}
for side in ("before", "after"):
    for round_ in (1, 2):
        try:
            data = json.load(open("%s/native-%s-%d.json" % (sys.argv[1], side, round_)))
        except (OSError, ValueError):
            continue
        for b in data.get("benchmarks", []):
            if b.get("aggregate_name") != "median":
                continue
            scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}.get(b.get("time_unit", "ns"), 1e-6)
            key = "%s_native_%s" % (side, b["run_name"])
            best[key] = min(best.get(key, float("inf")), b["real_time"] * scale)
for key, value in sorted(best.items()):
    print("figure %s %.6g ms" % (key, value))
PY
  else
    echo "bench: the native benchmark of ${base:0:7} did not build" >&2
    status=1
  fi
  # The running shell of both under Wine: the pointer moving over the list and over the large preview.
  if [ -f "$win_dir/Varnholt.exe" ] && cmake -S "$base_src" -B "$base_dir/$preset" --preset "$preset" >/dev/null 2>&1 &&
     cmake --build "$base_dir/$preset" -j8 --target Varnholt >/dev/null 2>&1; then
    echo "bench: the running shell before and after under Wine (about 3 minutes)" >&2
    for scenario in list preview; do
      for round in 1 2; do
        for side in before after; do
          build=$win_dir
          [ $side = before ] && build=$base_dir/$preset
          VARNHOLT_BUILD_DIR=$build PYTHONPATH=$root/tests/bench PYTHONDONTWRITEBYTECODE=1 \
            python3 "$root/bench/shell_bench.py" --pictures "$pictures" --work "$win_dir/bench-shell" \
              --seconds "${BENCH_SHELL_SECONDS:-10}" --only "$scenario" --shell-only 2>>"$base_dir/shell.stderr" |
            sed -n "s/^figure /figure ${side}_r${round}_/p" >>"$pairs"
        done
      done
    done
  else
    echo "bench: the shell of ${base:0:7} did not build for Wine, or this tree's did not" >&2
    status=1
  fi
else
  echo "bench: no commit to compare with (BENCH_BASE unset and HEAD is main's merge-base, or BENCH_BASE=none)" >&2
fi

# 5. One table.
echo
echo "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'); $("$wine_loader" --version 2>/dev/null)"
# The machine may be shared: the load says how much else ran beside the figures.
echo "Load average (1, 5, 15 min): $load_before at the start, $(cut -d' ' -f1-3 /proc/loadavg) at the end"
python3 "$root/bench/report.py" "$native_json" "$win_out" "${shell_out:-}" "$pairs"

# 6. The grid's work ahead of need, beside the build before it (its own table).
echo
BENCH_WINDOWS_DIR=$win_dir bash "$root/scripts/bench-ahead.sh" "${shell_out:-}" "$native_json" | grep -v '^figure ' || status=1

# 7. Videos: a cold page of 18 phone clips (1920 x 1080 H.264, 10 s) from the key, beside qimgv's, and the way
# out with a slow source's read still open (bench/video_bench.py; the slow source is bench/slow_reads.c
# preloaded into Wine). Made once with ffmpeg.
if [ -f "$win_dir/Varnholt.exe" ]; then
  videos=$win_dir/bench-videos
  slow=$win_dir/bench-videos-slow
  mkdir -p "$videos" "$slow"
  missing=()
  for i in $(seq -w 1 18); do
    [ -s "$videos/clip_$i.mp4" ] || missing+=("$i")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "bench: making ${#missing[@]} phone-sized clips" >&2
    printf '%s\n' "${missing[@]}" | xargs -P 4 -I{} ffmpeg -nostdin -loglevel error -y -f lavfi \
      -i "testsrc2=s=1920x1080:r=30:d=10,hue=h={}0" -c:v libx264 -preset veryfast -pix_fmt yuv420p -g 30 \
      "$videos/clip_{}.mp4"
  fi
  for i in $(seq -w 2 18); do ln -f "$videos/clip_$i.mp4" "$slow/clip_$i.mp4"; done
  ln -f "$videos/clip_01.mp4" "$slow/clip_01 slow source.mp4"
  preload=""
  for bits in 32 64; do
    flag=""
    [ $bits = 32 ] && flag=-m32
    gcc $flag -O2 -fPIC -shared -nostdlib -ffreestanding -fno-stack-protector "$root/bench/slow_reads.c" \
      -o "$win_dir/slow_reads$bits.so" 2>/dev/null && preload="$preload $win_dir/slow_reads$bits.so"
  done
  echo "bench: the cold page of 18 clips, and the way out with a slow source open (about 2 minutes)" >&2
  video_out=$win_dir/bench-video.txt
  VARNHOLT_BUILD_DIR=$win_dir PYTHONPATH=$root/tests/bench PYTHONDONTWRITEBYTECODE=1 \
    python3 "$root/bench/video_bench.py" --clips "$videos" --slow "$slow" --preload "${preload# }" \
      >"$video_out" 2>"$win_dir/bench-video.stderr" || status=1
  echo
  echo "Videos: 18 clips of 1920 x 1080 H.264, 10 s, under Wine ($windows_build)"
  grep -v '^figure ' "$video_out" | sed 's/^/  /'
fi
# 8. Phone photos of the HEIF family beside qimgv (its own figures).
echo
BENCH_WINDOWS_DIR=$win_dir bash "$root/scripts/bench-heif.sh" | tee "$win_dir/bench-heif.txt" || status=1

# 9. A camera folder flipped through with a held key, beside the build before (its own table).
echo
BENCH_WINDOWS_DIR=$win_dir BENCH_BASE_DIR=$base_dir bash "$root/scripts/bench-held-key.sh" | grep -v '^figure ' || status=1
exit $status
