#!/usr/bin/env bash
# Builds libde265, the HEVC decoder libheif decodes HEIC with, for the Windows programs: Debian's source package
# of the pinned version, compiled with the mingw-w64 toolchains for i686 and x86_64 as a static library with its
# SSE code, without its tools (no player, no encoder front end, no SDL), and with its locks made slim
# (scripts/patches/libde265-windows-locks.patch says why). The results are kept outside the tree, one folder
# per version and architecture, with the source package's licence texts in licenses/; a complete folder is used
# as it is, so only a change of version or of the patch builds again.
#
#   bash scripts/build-libde265.sh                 build what is missing
#   bash scripts/build-libde265.sh --prefix ARCH   print the folder of ARCH (i686 or x86_64)
#
# The native build uses Debian's libheif-dev, which brings its own libde265.
set -euo pipefail
source "$(dirname "$0")/debian-source.sh"

VERSION=1.0.11
arches=(i686 x86_64)
locks_patch="$(cd "$(dirname "$0")" && pwd)/patches/libde265-windows-locks.patch"
# Beside a folder's marker of the Debian revision, .patched names the patch it was built with.
patched="locks-$(sha256sum "$locks_patch" | cut -c 1-12)"
prefix_of() { echo "$cache/libde265-$VERSION-$1"; }

if [ "${1:-}" = "--prefix" ]; then
  prefix_of "$2"
  exit 0
fi

missing=()
for arch in "${arches[@]}"; do
  prefix=$(prefix_of "$arch")
  [ -f "$prefix/.complete" ] && [ "$(cat "$prefix/.patched" 2>/dev/null)" = "$patched" ] || missing+=("$arch")
done
[ ${#missing[@]} -eq 0 ] && exit 0

for tool in cmake i686-w64-mingw32-g++-posix x86_64-w64-mingw32-g++-posix dpkg-source patch; do
  command -v "$tool" >/dev/null || { echo "build-libde265: $tool is missing (make deps)" >&2; exit 1; }
done
debian_version=$(debian_source_version libde265 "$VERSION")
source_dir=$(debian_source_dir libde265 "$VERSION" "$debian_version")

build_one() {
  local arch=$1 prefix build
  prefix=$(prefix_of "$arch")
  build="$cache/build/libde265-$VERSION-$arch"
  rm -rf "$build" "$prefix"
  mkdir -p "$build"
  # The patch goes onto a copy: the unpacked source stays Debian's for every other build.
  cp -a "$source_dir" "$build/source"
  patch -d "$build/source" -p1 --quiet < "$locks_patch" || { echo "build-libde265: the patch failed" >&2; return 1; }
  write_mingw_toolchain "$arch" "$build/toolchain.cmake"
  echo "set(CMAKE_CXX_COMPILER $arch-w64-mingw32-g++-posix)" >> "$build/toolchain.cmake"
  cmake -S "$build/source" -B "$build/out" -G "Unix Makefiles" \
    -DCMAKE_TOOLCHAIN_FILE="$build/toolchain.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DENABLE_SDL=OFF \
    -DENABLE_DECODER=OFF -DENABLE_ENCODER=OFF \
    > "$build/configure.log" 2>&1 || { cat "$build/configure.log" >&2; return 1; }
  cmake --build "$build/out" -j "$(nproc)" > "$build/build.log" 2>&1 || { tail -n 40 "$build/build.log" >&2; return 1; }
  cmake --install "$build/out" > "$build/install.log" 2>&1 || { tail -n 40 "$build/install.log" >&2; return 1; }
  install_licenses "$source_dir" "$prefix" COPYING
  echo "$patched" > "$prefix/.patched"
  echo "$debian_version" > "$prefix/.complete"
  rm -rf "$build"
}

for arch in "${missing[@]}"; do
  start=$(date +%s)
  build_one "$arch"
  echo "build-libde265: $VERSION ($debian_version) for $arch in $(( $(date +%s) - start )) s: $(prefix_of "$arch")"
done
