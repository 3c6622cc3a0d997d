#!/usr/bin/env bash
# Builds Little CMS for the Windows programs: Debian's source package of the pinned version, its library
# sources compiled with the mingw-w64 compilers for i686 and x86_64 into one static archive (the source's own
# build system would only wrap the same files). The results are kept outside the tree, one folder per version
# and architecture, with the source package's licence texts in licenses/; a complete folder is used as it is,
# so only a change of version builds again.
#
#   bash scripts/build-lcms2.sh                 build what is missing
#   bash scripts/build-lcms2.sh fuzz            build what is missing of the named architectures
#   bash scripts/build-lcms2.sh --prefix ARCH   print the folder of ARCH (i686, x86_64 or fuzz)
#
# The native build uses Debian's liblcms2-dev of the same version; the fuzz targets link the architecture
# "fuzz", this source instrumented (scripts/debian-source.sh).
set -euo pipefail
source "$(dirname "$0")/debian-source.sh"

VERSION=2.14
# Little CMS 2.14 turns floats from a hostile profile into ints without a range check (cmsopt.c, a value
# beyond int's range now and then within the smoke run's seconds): in this library UBSan reports such a place
# and lets the run go on, as for LibRaw, so that a smoke run does not fail at random on the library's own
# arithmetic. AddressSanitizer still stops at any memory error, and our own code stays stopped by either.
fuzz_cflags+=" -fsanitize-recover=undefined"
prefix_of() { echo "$cache/lcms2-$VERSION-$(arch_folder "$1")"; }

read_build_arguments "$@"

find_missing
[ ${#missing[@]} -eq 0 ] && exit 0

require_tools i686-w64-mingw32-gcc-posix x86_64-w64-mingw32-gcc-posix i686-w64-mingw32-ar dpkg-source
debian_version=$(debian_source_version lcms2 "$VERSION")
source_dir=$(debian_source_dir lcms2 "$VERSION" "$debian_version")

build_one() {
  local arch=$1 prefix build source
  prefix=$(prefix_of "$arch")
  build="$cache/build/lcms2-$VERSION-$(arch_folder "$arch")"
  rm -rf "$build" "$prefix"
  mkdir -p "$build" "$prefix/lib" "$prefix/include"
  # CMS_NO_REGISTER_KEYWORD: C17 compilers warn on the register storage class the sources use by default.
  for source in "$source_dir"/src/*.c; do
    echo "$(compiler_of "$arch" c) -O2 -DNDEBUG -DCMS_NO_REGISTER_KEYWORD -I$source_dir/include -c $source -o $build/$(basename "$source" .c).o"
  done | xargs -P "$(nproc)" -I{} sh -c '{}' > "$build/build.log" 2>&1 || { tail -n 40 "$build/build.log" >&2; return 1; }
  $(archiver_of "$arch") rcs "$prefix/lib/liblcms2.a" "$build"/*.o
  cp "$source_dir"/include/lcms2.h "$source_dir"/include/lcms2_plugin.h "$prefix/include/"
  install_licenses "$source_dir" "$prefix" COPYING
  echo "$debian_version" > "$prefix/.complete"
  rm -rf "$build"
}

build_missing
