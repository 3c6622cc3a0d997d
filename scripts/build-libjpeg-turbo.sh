#!/usr/bin/env bash
# Builds libjpeg-turbo for the Windows programs: Debian's source package of the pinned version, compiled with
# the mingw-w64 toolchains for i686 and x86_64 as static libraries with its SIMD code (nasm). The results are
# kept outside the tree, in $VARNHOLT_CACHE (default ~/.cache/varnholt), one folder per version and
# architecture, with the source package's licence texts in licenses/ (the release's notices are made from
# them); a folder that is complete is used as it is, so only a change of version builds again.
#
#   bash scripts/build-libjpeg-turbo.sh            build what is missing
#   bash scripts/build-libjpeg-turbo.sh fuzz       build what is missing of the named architectures
#   bash scripts/build-libjpeg-turbo.sh --prefix ARCH   print the folder of ARCH (i686, x86_64 or fuzz)
#
# The native build uses Debian's own development package of the same version (libjpeg62-turbo-dev); the fuzz
# targets link the architecture "fuzz", this source instrumented (scripts/debian-source.sh).
set -euo pipefail
source "$(dirname "$0")/debian-source.sh"

VERSION=2.1.5             # the upstream version; any Debian revision of it will do

prefix_of() { echo "$cache/libjpeg-turbo-$VERSION-$(arch_folder "$1")"; }

read_build_arguments "$@"

# A folder is complete with its library and its licence texts. One built before the licences were kept gets
# them from the unpacked source, without building again (other builds may be linking its library).
missing=() unlicensed=()
for arch in "${arches[@]}"; do
  if [ ! -f "$(prefix_of "$arch")/.complete" ]; then
    missing+=("$arch")
  elif [ ! -d "$(prefix_of "$arch")/licenses" ]; then
    unlicensed+=("$arch")
  fi
done
[ ${#missing[@]} -eq 0 ] && [ ${#unlicensed[@]} -eq 0 ] && exit 0

debian_version=$(debian_source_version libjpeg-turbo "$VERSION") || exit 1

require_tools nasm cmake i686-w64-mingw32-gcc-posix x86_64-w64-mingw32-gcc-posix dpkg-source

# The unpacked source (Debian's patches applied), kept beside the builds so that a second architecture or a
# lost build folder does not fetch it again.
source_root="$cache/src"
source_dir="$source_root/libjpeg-turbo-$VERSION"
if [ ! -f "$source_dir/CMakeLists.txt" ]; then
  mkdir -p "$source_root"
  work=$(mktemp -d "$source_root/fetch.XXXXXX")
  # apt drops to its own user while it downloads; that user may write in the folder.
  chmod 777 "$work"
  (cd "$work" && apt-get source -qq --only-source "libjpeg-turbo=$debian_version" >/dev/null)
  unpacked=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name "libjpeg-turbo-*" | head -n 1)
  [ -n "$unpacked" ] || { echo "build-libjpeg-turbo: apt-get source gave no source folder" >&2; exit 1; }
  rm -rf "$source_dir"
  mv "$unpacked" "$source_dir"
  rm -rf "$work"
fi

# The upstream licences (the IJG's, the BSD-style and zlib terms in LICENSE.md) and Debian's copyright
# file, put in place whole or not at all.
install_licenses() {
  local prefix=$1 work
  work=$(mktemp -d "$prefix/licenses.XXXXXX")
  cp "$source_dir/LICENSE.md" "$source_dir/README.ijg" "$work/"
  cp "$source_dir/debian/copyright" "$work/copyright"
  chmod 755 "$work"
  mv -T "$work" "$prefix/licenses" 2>/dev/null || rm -rf "$work"   # another run put them in first
}

build_one() {
  local arch=$1 prefix build simd=ON
  prefix=$(prefix_of "$arch")
  build="$cache/build/libjpeg-turbo-$VERSION-$(arch_folder "$arch")"
  rm -rf "$build" "$prefix"
  mkdir -p "$build"
  write_toolchain "$arch" "$build/toolchain.cmake"
  # The SIMD code is assembly, which neither the coverage counters nor AddressSanitizer see: the fuzz build
  # runs the C versions of the same transforms instead.
  [ "$arch" = fuzz ] && simd=OFF
  # The install prefix must be absolute: the Windows default (c:/...) makes configure fail.
  cmake -S "$source_dir" -B "$build" -G "Unix Makefiles" \
    -DCMAKE_TOOLCHAIN_FILE="$build/toolchain.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_ASM_NASM_COMPILER=nasm \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=$simd -DREQUIRE_SIMD=$simd \
    -DWITH_ARITH_DEC=ON -DWITH_ARITH_ENC=ON -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF \
    > "$build/configure.log" 2>&1 || { cat "$build/configure.log" >&2; return 1; }
  cmake --build "$build" --target jpeg-static -j 4 > "$build/build.log" 2>&1 \
    || { tail -n 40 "$build/build.log" >&2; return 1; }
  mkdir -p "$prefix/include" "$prefix/lib"
  cp "$build/libjpeg.a" "$prefix/lib/"
  cp "$source_dir/jpeglib.h" "$source_dir/jmorecfg.h" "$source_dir/jerror.h" "$build/jconfig.h" "$prefix/include/"
  install_licenses "$prefix"
  echo "$debian_version" > "$prefix/.complete"
  rm -rf "$build"
}

for arch in "${unlicensed[@]}"; do
  install_licenses "$(prefix_of "$arch")"
done
build_missing
