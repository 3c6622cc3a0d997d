#!/usr/bin/env bash
# Starts the shell under Wine on the user's display (called by `make run [DIR=...]`).
#
#   scripts/run-under-wine.sh ""     builds the sample folder build/sample, puts copies of Varnholt.exe and
#                                    kelvo.exe in it (the player is looked for in the folder the shell
#                                    starts in) and starts the shell there
#   scripts/run-under-wine.sh DIR    starts the shell in DIR; nothing is written into DIR, so the player
#                                    opens only if DIR already holds a kelvo.exe
#
# The Wine prefix persists in $VARNHOLT_RUN_PREFIX (default ~/.cache/varnholt/prefix-run) and is created on
# the first run.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
dir=${1:-}

if [ -z "${DISPLAY:-}" ]; then
  echo "run-under-wine: no DISPLAY: run this from a graphical session (or start Xvfb and set DISPLAY)" >&2
  exit 1
fi
programs=dist
loader=wine
base_name=wine-base
if [ "$(bash scripts/windows-test-preset.sh)" = win64 ]; then
  # This kernel runs no 32-bit programs: 32-bit Wine would crawl through an emulator. Run the x86_64 build
  # of the same sources in 64-bit Wine instead.
  echo "run-under-wine: this kernel runs no 32-bit programs; starting the x86_64 build of the same code"
  cmake --preset win64 >/dev/null && cmake --build --preset win64 --target Varnholt kelvo >/dev/null
  programs=build/win64
  loader=/usr/lib/wine/wine64
  # The test bench's base prefix for 64-bit programs, made with the 64-bit loader alone.
  base_name=wine-base-win64
fi
for program in Varnholt.exe kelvo.exe; do
  if [ ! -f "$programs/$program" ]; then
    echo "run-under-wine: $programs/$program is missing: run 'make dist' first" >&2
    exit 1
  fi
done

if [ -z "$dir" ]; then
  dir="$root/build/sample"
  bash scripts/make-sample-folder.sh "$dir" >/dev/null
  # The sample folder is ours: refresh the programs in it every run.
  cp "$programs/Varnholt.exe" "$programs/kelvo.exe" "$dir/"
else
  if [ ! -d "$dir" ]; then
    echo "run-under-wine: no such folder: $dir" >&2
    exit 1
  fi
  dir=$(cd "$dir" && pwd)
  if [ ! -f "$dir/kelvo.exe" ]; then
    echo "run-under-wine: the player opens only with kelvo.exe in $dir (not copied: the folder is yours)"
  fi
fi

export WINEPREFIX=${VARNHOLT_RUN_PREFIX:-$HOME/.cache/varnholt/prefix-run}
export WINEDEBUG=${WINEDEBUG:--all}
base=${VARNHOLT_WINE_CACHE:-$HOME/.cache/varnholt}/$base_name
if [ ! -d "$WINEPREFIX" ] && [ -f "$base/system.reg" ]; then
  # The test bench's base prefix is ready-made: a copy saves creating one.
  echo "run-under-wine: copying the test bench's Wine prefix to $WINEPREFIX"
  mkdir -p "$(dirname "$WINEPREFIX")"
  cp -a "$base" "$WINEPREFIX"
fi
if [ ! -d "$WINEPREFIX" ]; then
  echo "run-under-wine: creating the Wine prefix $WINEPREFIX (once; this takes a while)"
  mkdir -p "$(dirname "$WINEPREFIX")"
  # Through the programs' own loader: the wine script would take the 32-bit one, minutes under emulation.
  WINEDLLOVERRIDES="mscoree,mshtml=" "$loader" wineboot -i >/dev/null 2>&1
  wineserver -w
fi

echo "run-under-wine: starting Varnholt in $dir (Esc quits)"
cd "$dir"
# Wine maps the Linux folder to Z:\...; the shell takes its start folder from the current directory.
exec "$loader" "$root/$programs/Varnholt.exe"
