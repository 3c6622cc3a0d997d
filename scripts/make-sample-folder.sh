#!/usr/bin/env bash
# Builds a sample folder of pictures and media for trying the shell: BMP and JPEG pictures of several
# sizes (a baseline and a progressive JPEG among them, a tall one, a tiny one), sub-folders with pictures
# (one nested deeper), a name with spaces, a text file that is not a picture, and a one-second WAV tone.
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
