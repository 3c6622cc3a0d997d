#!/usr/bin/env bash
# The bench's photos as the web and phones save them: each of the 18 JPEG photos of 1600 x 1200 (photo_NN.jpg
# in PICTURES) encoded once as a lossy WebP (cwebp, its photo preset) and as an AVIF (avifenc, 4:2:0, a
# camera-like quantizer), made once and kept.
#
#   scripts/bench-kinds.sh PICTURES WEBP_DIR KINDS_DIR
#
# WEBP_DIR gets the 18 WebPs alone (a page of nothing else, for the shell and qimgv); KINDS_DIR gets the same
# photos as .jpg, .webp and .avif side by side (hard links where possible), for the native page decodes.
set -euo pipefail
pictures=$1
webp=$2
kinds=$3
mkdir -p "$webp" "$kinds"
made=0
for i in $(seq -w 1 18); do
  jpg=$pictures/photo_$i.jpg
  [ -s "$jpg" ] || { echo "bench-kinds: $jpg is missing" >&2; exit 1; }
  if [ ! -s "$webp/photo_$i.webp" ]; then
    cwebp -quiet -preset photo -q 80 -m 4 "$jpg" -o "$webp/photo_$i.webp.part" && mv "$webp/photo_$i.webp.part" "$webp/photo_$i.webp"
    made=$((made + 1))
  fi
  if [ ! -s "$kinds/photo_$i.avif" ]; then
    avifenc -s 8 -j 2 -y 420 --min 20 --max 30 "$jpg" "$kinds/photo_$i.part.avif" >/dev/null &&
      mv "$kinds/photo_$i.part.avif" "$kinds/photo_$i.avif"
    made=$((made + 1))
  fi
  ln -f "$jpg" "$kinds/photo_$i.jpg" 2>/dev/null || cp -f "$jpg" "$kinds/photo_$i.jpg"
  ln -f "$webp/photo_$i.webp" "$kinds/photo_$i.webp" 2>/dev/null || cp -f "$webp/photo_$i.webp" "$kinds/photo_$i.webp"
done
[ "$made" -eq 0 ] || echo "bench-kinds: made $made WebP and AVIF photos" >&2
