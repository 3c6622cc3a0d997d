#!/usr/bin/env bash
# Builds a sample folder of pictures and media for trying the shell: BMP and JPEG pictures of several
# sizes (a baseline and a progressive JPEG among them, a tall one, a tiny one), a phone photo stored sideways
# with its EXIF orientation tag, a PNG with transparency, a WebP with transparency, an AVIF photo, an animated
# GIF, a TIFF and a camera's DNG (a RAW file with its JPEG preview), sub-folders with
# pictures (one nested deeper), a name with spaces, a text file that is not a picture, a one-second WAV
# tone and a three-second MP4 clip.
#
# Usage: scripts/make-sample-folder.sh FOLDER
# Idempotent: files that exist are kept, so running it again is quick and changes nothing. The content is
# deterministic (gradients and fixed patterns, no random noise).
set -euo pipefail

if [ $# -ne 1 ] || [ -z "$1" ]; then
  echo "usage: $0 FOLDER" >&2
  exit 2
fi
folder=$1
command -v convert >/dev/null || { echo "make-sample-folder: ImageMagick's convert is needed" >&2; exit 1; }
command -v ffmpeg >/dev/null || { echo "make-sample-folder: ffmpeg is needed (make deps)" >&2; exit 1; }
mkdir -p "$folder/holiday pictures/day two/evening" "$folder/scans"

# picture FILE WIDTHxHEIGHT GRADIENT [extra convert options...]
picture() {
  local file=$1 size=$2 gradient=$3
  shift 3
  [ -e "$file" ] && return 0
  local tmp="${file%.*}.tmp.${file##*.}"
  local w=${size%x*} h=${size#*x} format=""
  # BMP3: the classic BITMAPINFOHEADER layout that every Windows picture loader reads.
  [ "${file##*.}" = bmp ] && format="BMP3:"
  # A frame and a diagonal make orientation and cropping visible; -strip keeps time stamps out.
  convert -size "$size" "gradient:$gradient" \
    -fill none -stroke white -strokewidth 3 -draw "rectangle 2,2 $((w - 3)),$((h - 3))" \
    -stroke yellow -draw "line 0,0 $((w - 1)),$((h - 1))" \
    -strip "$@" "$format$tmp"
  mv "$tmp" "$file"
}

picture "$folder/aurora 1600x1200.jpg"        1600x1200 "navy-limegreen" -quality 90
picture "$folder/beach 800x600.jpg"           800x600   "skyblue-khaki" -interlace Plane -quality 85  # progressive
picture "$folder/castle 400x300.bmp"          400x300   "gray20-orange" -type TrueColor
picture "$folder/dune 120x90.jpg"             120x90    "sienna-gold" -quality 92
picture "$folder/tower tall 300x1000.jpg"     300x1000  "black-crimson" -quality 90
picture "$folder/holiday pictures/harbour.jpg"            1024x768 "teal-white" -quality 88
picture "$folder/holiday pictures/market.bmp"             640x480  "purple-pink" -type TrueColor
picture "$folder/holiday pictures/day two/lighthouse.jpg" 480x640  "midnightblue-lightyellow" -quality 90
picture "$folder/holiday pictures/day two/evening/sunset.jpg" 960x540 "darkorange-indigo" -interlace Plane -quality 90
picture "$folder/scans/page 1.bmp"            200x280   "white-gray60" -type TrueColor
picture "$folder/scans/page 2.tif"            300x400   "white-steelblue" -compress none

# A phone held upright stores its photo sideways (400 x 300 here) and says so in the EXIF orientation tag
# (6: turn a quarter clockwise); the shell shows it 300 x 400, its diagonal running from the top right.
if [ ! -e "$folder/phone photo sideways.jpg" ]; then
  picture "$folder/phone photo sideways.tmp.jpg" 400x300 "darkgreen-lightblue" -quality 90
  python3 - "$folder/phone photo sideways.tmp.jpg" <<'PY'
import struct, sys
jpeg = open(sys.argv[1], "rb").read()
tiff = b"MM\x00\x2a" + struct.pack(">IH", 8, 1) + struct.pack(">HHIHH", 0x0112, 3, 1, 6, 0) + b"\0\0\0\0"
block = b"Exif\0\0" + tiff
open(sys.argv[1], "wb").write(jpeg[:2] + b"\xff\xe1" + struct.pack(">H", len(block) + 2) + block + jpeg[2:])
PY
  mv "$folder/phone photo sideways.tmp.jpg" "$folder/phone photo sideways.jpg"
fi
# A PNG whose corners and rim are transparent and whose disc is half transparent (both show on black).
if [ ! -e "$folder/badge with alpha.png" ]; then
  convert -size 320x200 xc:none -fill "rgba(30,144,255,1)" -draw "roundrectangle 10,10 309,189 40,40" \
    -fill "rgba(255,215,0,0.5)" -draw "circle 160,100 160,40" -strip "PNG32:$folder/badge with alpha.tmp.png"
  mv "$folder/badge with alpha.tmp.png" "$folder/badge with alpha.png"
fi

# Pictures as the web and phones make them: a WebP sticker with transparency (libwebp, in the program), an
# AVIF photo and a HEIC photo in tiles of 512 as phones write them (libheif, in the program).
if [ ! -e "$folder/sticker with alpha.webp" ]; then
  convert -size 320x200 xc:none -fill "rgb(0,160,220)" -draw "roundrectangle 20,20 300,180 40,40" \
    -fill "rgba(255,255,255,0.6)" -draw "circle 160,100 160,50" -strip "PNG32:$folder/sticker.tmp.png"
  cwebp -quiet -q 90 -alpha_q 100 "$folder/sticker.tmp.png" -o "$folder/sticker with alpha.tmp.webp"
  rm "$folder/sticker.tmp.png"
  mv "$folder/sticker with alpha.tmp.webp" "$folder/sticker with alpha.webp"
fi
# A camera's RAW file: a DNG whose JPEG preview (1200 x 800, from a gradient) the shell shows, in front of a
# 2400 x 1600 mosaic whose size the status bar gives (scripts/make_dng.py).
if [ ! -e "$folder/camera raw 2400x1600.dng" ]; then
  picture "$folder/camera preview.tmp.jpg" 1200x800 "darkslateblue-wheat" -quality 90
  python3 "$(dirname "$0")/make_dng.py" "$folder/camera raw.tmp.dng" --sensor 2400x1600 --preview 1200x800 \
    --preview-jpeg "$folder/camera preview.tmp.jpg"
  rm "$folder/camera preview.tmp.jpg"
  mv "$folder/camera raw.tmp.dng" "$folder/camera raw 2400x1600.dng"
fi
if [ ! -e "$folder/phone photo 1200x900.avif" ]; then
  picture "$folder/phone photo.tmp.png" 1200x900 "darkslateblue-peachpuff"
  avifenc --speed 8 --min 10 --max 24 -y 420 "$folder/phone photo.tmp.png" "$folder/phone photo.tmp.avif" >/dev/null
  rm "$folder/phone photo.tmp.png"
  mv "$folder/phone photo.tmp.avif" "$folder/phone photo 1200x900.avif"
fi
if [ ! -e "$folder/phone photo 2016x1512.heic" ]; then
  picture "$folder/phone photo heic.tmp.png" 2016x1512 "darkgreen-khaki"
  python3 "$(dirname "$0")/../tests/pictures/make_tiled_heic.py" "$folder/phone photo heic.tmp.png" \
    "$folder/phone photo.tmp.heic" --tile 512 --quality 80
  rm "$folder/phone photo heic.tmp.png"
  mv "$folder/phone photo.tmp.heic" "$folder/phone photo 2016x1512.heic"
fi
# An animation of three frames; the shell shows the first.
if [ ! -e "$folder/signal animated.gif" ]; then
  convert -delay 50 -size 160x120 xc:crimson xc:seagreen xc:royalblue -loop 0 "$folder/signal animated.tmp.gif"
  mv "$folder/signal animated.tmp.gif" "$folder/signal animated.gif"
fi

# A short clip: the grid shows a frame from a tenth of it in, where Windows' Media Foundation decodes H.264
# (every Windows but the N editions without the Media Feature Pack; Wine with GStreamer's libav plugins).
if [ ! -e "$folder/street clip 3s.mp4" ]; then
  ffmpeg -nostdin -loglevel error -y -f lavfi -i "testsrc2=s=640x360:r=25:d=3" -c:v libx264 -pix_fmt yuv420p \
    -g 25 -map_metadata -1 -fflags +bitexact -flags:v +bitexact "$folder/street clip.tmp.mp4"
  mv "$folder/street clip.tmp.mp4" "$folder/street clip 3s.mp4"
fi

[ -e "$folder/notes.txt" ] || printf 'Sample folder for the shell: pictures, a sound and this text file.\n' > "$folder/notes.txt"
# A file named like a picture that is none: the picture loader must fail on it gracefully.
[ -e "$folder/not a picture.jpg" ] || printf 'this is text, not a JPEG\n' > "$folder/not a picture.jpg"

# A one-second 440 Hz tone, 16-bit mono at 22050 Hz.
if [ ! -e "$folder/tone 440Hz.wav" ]; then
  python3 - "$folder/tone 440Hz.wav" <<'PY'
import math, struct, sys, wave
rate = 22050
frames = b"".join(struct.pack("<h", int(12000 * math.sin(2 * math.pi * 440 * i / rate))) for i in range(rate))
with wave.open(sys.argv[1] + ".tmp", "wb") as w:
    w.setnchannels(1); w.setsampwidth(2); w.setframerate(rate); w.writeframes(frames)
PY
  mv "$folder/tone 440Hz.wav.tmp" "$folder/tone 440Hz.wav"
fi
echo "sample folder: $folder"
