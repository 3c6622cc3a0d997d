#!/usr/bin/env bash
# Builds libwebp (with its demux library, for the first frame of an animation) for the Windows programs:
# Debian's source package of the pinned version, compiled with the mingw-w64 toolchains for i686 and x86_64 as
# static libraries with its SIMD code. The results are kept outside the tree, one folder per version and
# architecture, with the source package's licence texts in licenses/; a complete folder is used as it is, so
# only a change of version builds again.
#
#   bash scripts/build-libwebp.sh                 build what is missing
#   bash scripts/build-libwebp.sh fuzz            build what is missing of the named architectures
#   bash scripts/build-libwebp.sh --prefix ARCH   print the folder of ARCH (i686, x86_64 or fuzz)
#
# The native build uses Debian's libwebp-dev of the same version; the fuzz targets link the architecture
# "fuzz", this source instrumented (scripts/debian-source.sh). Its SIMD code is intrinsics in C, which the
# sanitizers see, so every architecture keeps it.
set -euo pipefail
source "$(dirname "$0")/debian-source.sh"

VERSION=1.2.4
# The WebP codec asks for bottom-up rows (options.flip); libwebp then steps its row pointer by the negative
# stride converted to size_t (src/dec/io_dec.c), which wraps as meant but is an overflow to UBSan's
# pointer-overflow check, on the first lossy seed. Only that check is left out, only here; AddressSanitizer
# still sees every access through such a pointer.
fuzz_cflags+=" -fno-sanitize=pointer-overflow"
prefix_of() { echo "$cache/libwebp-$VERSION-$(arch_folder "$1")"; }

read_build_arguments "$@"

find_missing
[ ${#missing[@]} -eq 0 ] && exit 0

require_tools cmake i686-w64-mingw32-gcc-posix x86_64-w64-mingw32-gcc-posix dpkg-source
debian_version=$(debian_source_version libwebp "$VERSION")
source_dir=$(debian_source_dir libwebp "$VERSION" "$debian_version")

build_one() {
  local arch=$1 prefix build
  prefix=$(prefix_of "$arch")
  build="$cache/build/libwebp-$VERSION-$(arch_folder "$arch")"
  rm -rf "$build" "$prefix"
  mkdir -p "$build"
  write_toolchain "$arch" "$build/toolchain.cmake"
  cmake -S "$source_dir" -B "$build" -G "Unix Makefiles" \
    -DCMAKE_TOOLCHAIN_FILE="$build/toolchain.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DWEBP_ENABLE_SIMD=ON -DWEBP_USE_THREAD=ON \
    -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF -DWEBP_BUILD_DWEBP=OFF -DWEBP_BUILD_GIF2WEBP=OFF \
    -DWEBP_BUILD_IMG2WEBP=OFF -DWEBP_BUILD_VWEBP=OFF -DWEBP_BUILD_WEBPINFO=OFF -DWEBP_BUILD_WEBPMUX=OFF \
    -DWEBP_BUILD_LIBWEBPMUX=OFF -DWEBP_BUILD_EXTRAS=OFF \
    > "$build/configure.log" 2>&1 || { cat "$build/configure.log" >&2; return 1; }
  cmake --build "$build" -j "$(nproc)" > "$build/build.log" 2>&1 || { tail -n 40 "$build/build.log" >&2; return 1; }
  cmake --install "$build" > "$build/install.log" 2>&1 || { tail -n 40 "$build/install.log" >&2; return 1; }
  install_licenses "$source_dir" "$prefix" COPYING PATENTS
  echo "$debian_version" > "$prefix/.complete"
  rm -rf "$build"
}

build_missing
