#!/usr/bin/env bash
# Makes the clips of the Windows-side video tests with Debian's ffmpeg, into the folder named (the build's
# generated/video): 64 x 48 at 25 frames a second, the top half red (230, 20, 20) and the bottom half blue
# (20, 20, 230); an H.264 MP4 of 2 s and an MPEG-4 AVI of 2 s.
set -euo pipefail
out=$1
mkdir -p "$out"
source="color=c=0xE61414:s=64x48:r=25:d=2,drawbox=y=ih/2:w=iw:h=ih/2:color=0x1414E6:t=fill"
ffmpeg -nostdin -y -loglevel error -f lavfi -i "$source" -c:v libx264 -pix_fmt yuv420p "$out/clip.mp4"
ffmpeg -nostdin -y -loglevel error -f lavfi -i "$source" -c:v mpeg4 -q:v 2 "$out/clip.avi"
