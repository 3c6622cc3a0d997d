#!/usr/bin/env bash
# Builds libheif, the reader of the HEIF family (HEIC through libde265, AVIF through dav1d), for the Windows
# programs: Debian's source package of the pinned version, compiled with the mingw-w64 toolchains for i686 and
# x86_64 as a static library with those two decoders built in (scripts/build-libde265.sh, build-dav1d.sh run
# first), and nothing else: no encoders, no plugin loading, no examples. The results are kept outside the
# tree, one folder per version and architecture, with the source package's licence texts in licenses/; a
# complete folder is used as it is, so only a change of version (its own or a decoder's) builds again.
#
#   bash scripts/build-libheif.sh                 build what is missing
#   bash scripts/build-libheif.sh fuzz            build what is missing of the named architectures
#   bash scripts/build-libheif.sh --prefix ARCH   print the folder of ARCH (i686, x86_64 or fuzz)
#
# The native build uses Debian's libheif-dev of the same version; the fuzz targets link the architecture
# "fuzz", this source and its two decoders instrumented (scripts/debian-source.sh).
set -euo pipefail
here=$(dirname "$0")
source "$here/debian-source.sh"

VERSION=1.15.1
# libheif 1.15.1 reads an empty box's payload with memcpy from a null vector's data (size 0, so nothing is
# read; libheif/bitstream.cc), which UBSan's nonnull-attribute check reports on the first seed. Only that check is
# left out, only here.
fuzz_cflags+=" -fno-sanitize=nonnull-attribute"
prefix_of() { echo "$cache/libheif-$VERSION-$(arch_folder "$1")"; }

read_build_arguments "$@"

bash "$here/build-libde265.sh" "${arches[@]}"
bash "$here/build-dav1d.sh" "${arches[@]}"
# What the library was built against; a decoder of another version (or other flags, for "fuzz") makes it
# stale. The two Windows folders both record the i686 decoders' names, which differ from x86_64's only by it.
decoders_of() {
  local arch=$1
  [ "$arch" = fuzz ] || arch=i686
  echo "$(basename "$(bash "$here/build-libde265.sh" --prefix "$arch")")+$(basename \
    "$(bash "$here/build-dav1d.sh" --prefix "$arch")")"
}

# A folder is built when it also records the decoders it was built with.
is_built() {
  local prefix
  prefix=$(prefix_of "$1")
  [ -f "$prefix/.complete" ] && [ "$(cat "$prefix/.decoders" 2>/dev/null)" = "$(decoders_of "$1")" ]
}
find_missing
[ ${#missing[@]} -eq 0 ] && exit 0

require_tools cmake i686-w64-mingw32-g++-posix x86_64-w64-mingw32-g++-posix dpkg-source
debian_version=$(debian_source_version libheif "$VERSION")
source_dir=$(debian_source_dir libheif "$VERSION" "$debian_version")

build_one() {
  local arch=$1 prefix build de265 dav1d
  prefix=$(prefix_of "$arch")
  build="$cache/build/libheif-$VERSION-$(arch_folder "$arch")"
  de265=$(bash "$here/build-libde265.sh" --prefix "$arch")
  dav1d=$(bash "$here/build-dav1d.sh" --prefix "$arch")
  rm -rf "$build" "$prefix"
  mkdir -p "$build"
  write_toolchain "$arch" "$build/toolchain.cmake"
  [ "$arch" = fuzz ] || echo "set(CMAKE_CXX_COMPILER $arch-w64-mingw32-g++-posix)" >> "$build/toolchain.cmake"
  # The decoders are named outright, so that nothing of the machine's own is found instead.
  PKG_CONFIG_LIBDIR="$build/no-pkgconfig" cmake -S "$source_dir" -B "$build" -G "Unix Makefiles" \
    -DCMAKE_TOOLCHAIN_FILE="$build/toolchain.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DENABLE_PLUGIN_LOADING=OFF -DWITH_EXAMPLES=OFF \
    -DWITH_LIBDE265=ON -DWITH_LIBDE265_PLUGIN=OFF -DWITH_DAV1D=ON -DWITH_DAV1D_PLUGIN=OFF \
    -DWITH_X265=OFF -DWITH_AOM_ENCODER=OFF -DWITH_AOM_DECODER=OFF -DWITH_SvtEnc=OFF -DWITH_RAV1E=OFF \
    -DWITH_DEFLATE_HEADER_COMPRESSION=OFF \
    -DLIBDE265_INCLUDE_DIR="$de265/include" -DLIBDE265_LIBRARY="$de265/lib/libde265.a" \
    -DDAV1D_INCLUDE_DIR="$dav1d/include" -DDAV1D_LIBRARY="$dav1d/lib/libdav1d.a" \
    > "$build/configure.log" 2>&1 || { cat "$build/configure.log" >&2; return 1; }
  grep -q "libde265 (HEIC decoder): found (built-in)" "$build/configure.log" &&
    grep -q "Dav1d (AVIF decoder): found (built-in)" "$build/configure.log" ||
    { echo "build-libheif: a decoder was not found" >&2; cat "$build/configure.log" >&2; return 1; }
  cmake --build "$build" --target heif -j "$(nproc)" > "$build/build.log" 2>&1 ||
    { tail -n 40 "$build/build.log" >&2; return 1; }
  cmake --install "$build" > "$build/install.log" 2>&1 || { tail -n 40 "$build/install.log" >&2; return 1; }
  install_licenses "$source_dir" "$prefix" COPYING
  decoders_of "$arch" > "$prefix/.decoders"
  echo "$debian_version" > "$prefix/.complete"
  rm -rf "$build"
}

build_missing
