#!/usr/bin/env bash
# Builds LibRaw (the library alone: no samples, no demosaic packs, no optional codecs) for the Windows programs:
# Debian's source package of the pinned version, compiled with the mingw-w64 toolchains for i686 and x86_64 into
# a static library. The results are kept outside the tree, one folder per version and architecture, with the
# source package's licence texts in licenses/; a complete folder is used as it is, so only a change of version
# builds again. The programs use LibRaw under its CDDL-1.0 terms.
#
#   bash scripts/build-libraw.sh                 build what is missing
#   bash scripts/build-libraw.sh fuzz            build what is missing of the named architectures
#   bash scripts/build-libraw.sh --prefix ARCH   print the folder of ARCH (i686, x86_64 or fuzz)
#
# The native build uses Debian's libraw-dev of the same version; the fuzz targets link the architecture "fuzz",
# this source instrumented and with the same options as the programs' (scripts/debian-source.sh).
set -euo pipefail
source "$(dirname "$0")/debian-source.sh"

VERSION=0.20.2
# LibRaw 0.20.2's arithmetic on a file's metadata is undefined behaviour for many hostile values (a float
# outside int's range in src/metadata/tiff.cpp within a few hundred inputs of the DNG seeds, and more beside):
# in this library UBSan reports each place once and lets the run go on, so that the fuzzer gets past them to
# the memory errors, which AddressSanitizer still stops at. Our own code stays stopped by either.
fuzz_cflags+=" -fsanitize-recover=undefined"
prefix_of() { echo "$cache/libraw-$VERSION-$(arch_folder "$1")"; }

read_build_arguments "$@"

find_missing
[ ${#missing[@]} -eq 0 ] && exit 0

require_tools i686-w64-mingw32-g++-posix x86_64-w64-mingw32-g++-posix dpkg-source
debian_version=$(debian_source_version libraw "$VERSION")
source_dir=$(debian_source_dir libraw "$VERSION" "$debian_version")

# The library's translation units: every source below src/ but the amalgamation (libraw_cxx.cpp, which includes
# the others) and the placeholders (*_ph.cpp) that stand in for the demosaic packs this build leaves out.
sources() {
  (cd "$source_dir" && find src -name '*.cpp' ! -name '*_ph.cpp' ! -name libraw_cxx.cpp | LC_ALL=C sort)
}

build_one() {
  local arch=$1 prefix build compiler
  prefix=$(prefix_of "$arch")
  build="$cache/build/libraw-$VERSION-$(arch_folder "$arch")"
  compiler=$(compiler_of "$arch" c++)
  rm -rf "$build" "$prefix"
  mkdir -p "$build/object" "$prefix/lib" "$prefix/include"
  # Without LIBRAW_NOTHREADS each LibRaw object keeps its decoders' scratch state to itself, so the grid's
  # workers may each hold one. LIBRAW_NODLL: a static library, no import declarations.
  # One object per source, named after its path (two folders hold no file of the same name, but a path is sure).
  # For "fuzz", the DCB demosaic (a quality setting the codec never asks for) is compiled unoptimised: under
  # AddressSanitizer it takes 150 s at -O2 (more at -O1), 6 s at -O0, and the other files a few seconds each.
  local unoptimised=none
  [ "$arch" = fuzz ] && unoptimised=src/demosaic/dcb_demosaic.cpp
  sources | while read -r file; do echo "$file $build/object/$(echo "${file%.cpp}" | tr / _).o"; done |
    (cd "$source_dir" && xargs -n 2 -P "$(nproc)" sh -c \
      "o=-O2; [ \"\$0\" = $unoptimised ] && o=-O0; $compiler -c \$o -w -DLIBRAW_NODLL -I. -o \"\$1\" \"\$0\"") \
    > "$build/build.log" 2>&1 || { tail -n 40 "$build/build.log" >&2; return 1; }
  (cd "$build/object" && LC_ALL=C ls ./*.o | xargs $(archiver_of "$arch") crs "$prefix/lib/libraw.a")
  cp -R "$source_dir/libraw" "$prefix/include/"
  install_licenses "$source_dir" "$prefix" LICENSE.CDDL COPYRIGHT
  # LibRaw is offered under LGPL-2.1 or CDDL-1.0; the notices say which one the programs take.
  cat > "$prefix/licenses/0-TERMS" <<'TERMS'
Varnholt and Kelvo use LibRaw under the terms of the Common Development and Distribution License, version 1.0
(CDDL-1.0), one of the two licences LibRaw is offered under (the other is the GNU LGPL, version 2.1). The text
of the CDDL follows as LICENSE.CDDL; LibRaw's own notice as COPYRIGHT, and Debian's summary as copyright.
TERMS
  echo "$debian_version" > "$prefix/.complete"
  rm -rf "$build"
}

build_missing
