#!/usr/bin/env bash
# Builds dav1d, the AV1 decoder libheif decodes AVIF with, for the Windows programs: Debian's source package of
# the pinned version, compiled with meson and the mingw-w64 toolchains for i686 and x86_64 as a static library
# with its assembly (nasm), 8 and 10/12-bit, without its tools, examples and tests. The results are kept
# outside the tree, one folder per version and architecture, with the source package's licence texts in
# licenses/; a complete folder is used as it is, so only a change of version builds again.
#
#   bash scripts/build-dav1d.sh                 build what is missing
#   bash scripts/build-dav1d.sh fuzz            build what is missing of the named architectures
#   bash scripts/build-dav1d.sh --prefix ARCH   print the folder of ARCH (i686, x86_64 or fuzz)
#
# The native build uses Debian's libheif-dev, which brings its own dav1d; the fuzz targets link the architecture
# "fuzz", this source instrumented (scripts/debian-source.sh) and built for the machine itself, without the
# assembly, which the sanitizers cannot see: dav1d then runs the C versions of those functions.
set -euo pipefail
source "$(dirname "$0")/debian-source.sh"

VERSION=1.0.0
prefix_of() { echo "$cache/dav1d-$VERSION-$(arch_folder "$1")"; }

read_build_arguments "$@"

find_missing
[ ${#missing[@]} -eq 0 ] && exit 0

require_tools meson ninja nasm i686-w64-mingw32-gcc-posix x86_64-w64-mingw32-gcc-posix dpkg-source
debian_version=$(debian_source_version dav1d "$VERSION")
source_dir=$(debian_source_dir dav1d "$VERSION" "$debian_version")

# The fuzz build: a native file names clang and the flags (meson passes the C flags to its link checks too).
build_fuzz() {
  local prefix=$1 build=$2 flag flags=""
  for flag in $fuzz_cflags; do flags+="'$flag', "; done
  cat > "$build/native.txt" <<NATIVE
[binaries]
c = 'clang'
ar = 'ar'

[built-in options]
c_args = [${flags%, }]
c_link_args = [${flags%, }]
NATIVE
  meson setup "$build/out" "$source_dir" --native-file "$build/native.txt" --prefix "$prefix" --libdir lib \
    --buildtype release --default-library static -Denable_tools=false -Denable_tests=false \
    -Denable_examples=false -Denable_docs=false -Denable_asm=false -Dlogging=false -Dxxhash_muxer=disabled \
    > "$build/configure.log" 2>&1 || { cat "$build/configure.log" >&2; return 1; }
  ninja -C "$build/out" -j "$(nproc)" > "$build/build.log" 2>&1 || { tail -n 40 "$build/build.log" >&2; return 1; }
  ninja -C "$build/out" install > "$build/install.log" 2>&1 || { tail -n 40 "$build/install.log" >&2; return 1; }
}

build_one() {
  local arch=$1 prefix build family
  prefix=$(prefix_of "$arch")
  build="$cache/build/dav1d-$VERSION-$(arch_folder "$arch")"
  rm -rf "$build" "$prefix"
  mkdir -p "$build"
  if [ "$arch" = fuzz ]; then
    build_fuzz "$prefix" "$build" || return 1
    install_licenses "$source_dir" "$prefix" COPYING
    echo "$debian_version" > "$prefix/.complete"
    rm -rf "$build"
    return
  fi
  case "$arch" in i686) family=x86 ;; x86_64) family=x86_64 ;; esac
  cat > "$build/cross.txt" <<CROSS
[binaries]
c = '$arch-w64-mingw32-gcc-posix'
ar = '$arch-w64-mingw32-ar'
strip = '$arch-w64-mingw32-strip'
windres = '$arch-w64-mingw32-windres'
nasm = 'nasm'

[host_machine]
system = 'windows'
cpu_family = '$family'
cpu = '$arch'
endian = 'little'
CROSS
  meson setup "$build/out" "$source_dir" --cross-file "$build/cross.txt" --prefix "$prefix" --libdir lib \
    --buildtype release --default-library static -Denable_tools=false -Denable_tests=false \
    -Denable_examples=false -Denable_docs=false -Denable_asm=true -Dlogging=false -Dxxhash_muxer=disabled \
    > "$build/configure.log" 2>&1 || { cat "$build/configure.log" >&2; return 1; }
  ninja -C "$build/out" -j "$(nproc)" > "$build/build.log" 2>&1 || { tail -n 40 "$build/build.log" >&2; return 1; }
  ninja -C "$build/out" install > "$build/install.log" 2>&1 || { tail -n 40 "$build/install.log" >&2; return 1; }
  install_licenses "$source_dir" "$prefix" COPYING
  echo "$debian_version" > "$prefix/.complete"
  rm -rf "$build"
}

build_missing
