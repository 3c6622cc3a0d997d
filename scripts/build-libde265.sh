#!/usr/bin/env bash
# Builds libde265, the HEVC decoder libheif decodes HEIC with, for the Windows programs: Debian's source package
# of the pinned version, compiled with the mingw-w64 toolchains for i686 and x86_64 as a static library with its
# SSE code, without its tools (no player, no encoder front end, no SDL), and with its locks made slim
# (scripts/patches/libde265-windows-locks.patch says why; it changes only the Windows code). The results are kept
# outside the tree, one folder per version and architecture, with the source package's licence texts in
# licenses/; a complete folder is used as it is, so only a change of version or of the patch builds again.
#
#   bash scripts/build-libde265.sh                 build what is missing
#   bash scripts/build-libde265.sh fuzz            build what is missing of the named architectures
#   bash scripts/build-libde265.sh --prefix ARCH   print the folder of ARCH (i686, x86_64 or fuzz)
#
# The native build uses Debian's libde265, which libheif-dev brings; the fuzz targets link the architecture
# "fuzz", this source instrumented (scripts/debian-source.sh). Its SSE code is intrinsics in C++, which the
# sanitizers see, so every architecture keeps it.
set -euo pipefail
source "$(dirname "$0")/debian-source.sh"

VERSION=1.0.11
# libde265 1.0.11 shifts by a hostile stream's values unchecked (slice.cc, a shift of 35 in a 32-bit int within a
# few minutes of the HEIC seeds): in this library UBSan reports such a place and lets the run go on, as for LibRaw
# and Little CMS, so that the fuzzer gets past them to the memory errors, which AddressSanitizer still stops at.
fuzz_cflags+=" -fsanitize-recover=undefined"
prefix_of() { echo "$cache/libde265-$VERSION-$(arch_folder "$1")"; }
locks_patch="$(cd "$(dirname "$0")" && pwd)/patches/libde265-windows-locks.patch"
# Beside a Windows folder's marker of the Debian revision, .patched names the patch it was built with.
patched="locks-$(sha256sum "$locks_patch" | cut -c 1-12)"
patched_of() { [ "$1" = fuzz ] || echo "$patched"; }

read_build_arguments "$@"

# A folder is built when it also records the patch it was built with.
is_built() {
  local prefix
  prefix=$(prefix_of "$1")
  [ -f "$prefix/.complete" ] && [ "$(cat "$prefix/.patched" 2>/dev/null)" = "$(patched_of "$1")" ]
}
find_missing
[ ${#missing[@]} -eq 0 ] && exit 0

require_tools cmake i686-w64-mingw32-g++-posix x86_64-w64-mingw32-g++-posix dpkg-source patch
debian_version=$(debian_source_version libde265 "$VERSION")
source_dir=$(debian_source_dir libde265 "$VERSION" "$debian_version")

build_one() {
  local arch=$1 prefix build source="$source_dir"
  prefix=$(prefix_of "$arch")
  build="$cache/build/libde265-$VERSION-$(arch_folder "$arch")"
  rm -rf "$build" "$prefix"
  mkdir -p "$build"
  # The Windows builds' patch goes onto a copy: the unpacked source stays Debian's for every other build.
  if [ "$arch" != fuzz ]; then
    source="$build/source"
    cp -a "$source_dir" "$source"
    patch -d "$source" -p1 --quiet < "$locks_patch" || { echo "build-libde265: the patch failed" >&2; return 1; }
  fi
  write_toolchain "$arch" "$build/toolchain.cmake"
  [ "$arch" = fuzz ] || echo "set(CMAKE_CXX_COMPILER $arch-w64-mingw32-g++-posix)" >> "$build/toolchain.cmake"
  cmake -S "$source" -B "$build/out" -G "Unix Makefiles" \
    -DCMAKE_TOOLCHAIN_FILE="$build/toolchain.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DENABLE_SDL=OFF \
    -DENABLE_DECODER=OFF -DENABLE_ENCODER=OFF \
    > "$build/configure.log" 2>&1 || { cat "$build/configure.log" >&2; return 1; }
  cmake --build "$build/out" -j "$(nproc)" > "$build/build.log" 2>&1 || { tail -n 40 "$build/build.log" >&2; return 1; }
  cmake --install "$build/out" > "$build/install.log" 2>&1 || { tail -n 40 "$build/install.log" >&2; return 1; }
  install_licenses "$source_dir" "$prefix" COPYING
  patched_of "$arch" > "$prefix/.patched"
  echo "$debian_version" > "$prefix/.complete"
  rm -rf "$build"
}

build_missing
