#!/usr/bin/env bash
# Makes the default CMYK profile, the one a CMYK JPEG that carries none is turned by: ArgyllCMS's colprof fits
# it to Fogra's FOGRA39L characterisation (offset printing on coated paper, ISO 12647-2, the condition most
# CMYK files are separated for), as Debian's source package icc-profiles-free of the pinned version holds the
# measurements. Only the tables from the inks to Lab are made (the shell never turns colours into inks), at
# colprof's medium quality (a grid of 9 points an ink), about 57 KB. Kept outside the tree, in one folder for
# both architectures, with the source package's licence texts in licenses/; a complete folder is used as it
# is, so only a change of version makes it again.
#
#   bash scripts/build-cmyk-profile.sh                 make it when missing
#   bash scripts/build-cmyk-profile.sh --prefix [ARCH] print its folder (the profile is fogra39l.icc there)
set -euo pipefail
source "$(dirname "$0")/debian-source.sh"

VERSION=2.0.1
prefix="$cache/icc-profiles-free-$VERSION-fogra39l"

if [ "${1:-}" = "--prefix" ]; then
  echo "$prefix"
  exit 0
fi
[ -f "$prefix/.complete" ] && exit 0

command -v colprof >/dev/null || { echo "build-cmyk-profile: colprof (argyll) is missing (make deps)" >&2; exit 1; }
# Debian repacked the upstream archive (2.0.1+dfsg); the bracket keeps the plus a plus in the look-up's patterns.
debian_version=$(debian_source_version icc-profiles-free "$VERSION[+]dfsg")
source_dir=$(debian_source_dir icc-profiles-free "$VERSION" "$debian_version")
measurements=$(find "$source_dir" -name FOGRA39L.ti3 | head -n 1)
[ -n "$measurements" ] || { echo "build-cmyk-profile: no FOGRA39L.ti3 in $source_dir" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$measurements" "$work/fogra39l.ti3"
# -b n: no tables from Lab to inks; -nc: the measurements are not copied into the profile.
(cd "$work" && colprof -qm -b n -nc -D "Coated FOGRA39 (default for CMYK without a profile)" \
   -C "Measurements: Fogra (FOGRA39L), zlib licence" fogra39l > colprof.log 2>&1) ||
  { tail -n 20 "$work/colprof.log" >&2; exit 1; }
rm -rf "$prefix"
mkdir -p "$prefix"
cp "$work/fogra39l.icc" "$prefix/"
mkdir -p "$prefix/licenses"
cp "$source_dir/debian/copyright" "$prefix/licenses/copyright"
echo "$debian_version" > "$prefix/.complete"
