# Sourced by the scripts that build the Windows programs' libraries from Debian's source packages. Gives:
#   cache                              the folder outside the tree that holds sources, builds and results
#   sudo                               "sudo" unless already root
#   debian_source_version PKG VERSION  prints Debian's latest version of PKG's source for upstream VERSION
#                                      (the highest revision, security fixes included); fails when the
#                                      archive offers none
#   debian_source_dir PKG VERSION DEBVER
#                                      unpacks that source (Debian's patches applied) under $cache/src once per
#                                      revision and prints its folder
#   debian_source_files PKG VERSION DEBVER
#                                      prints the folder under $cache/src holding that source package as
#                                      Debian gives it (.dsc, .orig and .debian tarballs), fetching it once
#                                      when the unpacking kept none (the release's source archive carries them)
#   install_licenses SRC PREFIX FILE...
#                                      copies the upstream licence files and debian/copyright into PREFIX/licenses
#   write_mingw_toolchain ARCH FILE    writes the CMake toolchain file of the mingw-w64 compilers for ARCH
#                                      (i686 or x86_64)
#   build_arches [ARCH...]             prints the architectures a build script was asked for: those named
#                                      (i686, x86_64, fuzz), or the two Windows ones when none is
#   arch_folder ARCH                   prints the part of a library's folder name that stands for ARCH
#   write_toolchain ARCH FILE          writes the CMake toolchain file of any of the three
#   compiler_of ARCH c|c++             prints the compiler command of ARCH, for a script that compiles without
#                                      CMake (with the fuzz flags for "fuzz")
#   archiver_of ARCH                   prints the archiver of ARCH
#
# The architecture "fuzz" is the native build the fuzz targets link (cmake/fuzz.cmake): clang with coverage
# for libFuzzer and AddressSanitizer with UndefinedBehaviorSanitizer, so that the fuzzer steers inside the
# library and a write past a buffer there is caught where it happens. Its folder is named after a digest of
# the flags and the compiler, so a change of either builds again beside the old one (which another build
# may still be linking). A library script joins by building through build_arches, arch_folder and
# write_toolchain, and by leaving out for "fuzz" any code the sanitizers cannot see (hand-written assembly).
cache=${VARNHOLT_CACHE:-$HOME/.cache/varnholt}
# The sourcing script's name, for its messages.
build_script=$(basename "$0" .sh)
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

# apt's source client needs a source entry. Derived from the machine's own entries for binary packages: the
# same URIs, suites, components and options with the deb-src type, written where apt reads them and nowhere
# else (one file for the deb822 entries, one for the one-line ones).
ensure_deb_src_entries() {
  local source_entries=/etc/apt/sources.list.d/varnholt-deb-src
  local stanzas="" lines="" file
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] && [ "$file" != "$source_entries.sources" ] || continue
    # Paragraph by paragraph: those whose Types include deb become deb-src.
    stanzas+=$(awk 'BEGIN { RS = ""; ORS = "\n\n" }
                    /(^|\n)Types:[^\n]*[ \t]deb([ \t]|\n|$)/ {
                      gsub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' "$file")
    stanzas+=$'\n\n'
  done
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] && [ "$file" != "$source_entries.list" ] || continue
    lines+=$(sed -nE 's/^[ \t]*deb[ \t]+/deb-src /p' "$file")
    lines+=$'\n'
  done
  # Rewritten only when they differ, and then whole at once: a look-up running beside this one (the fuzz build's
  # libraries build side by side) would find no source entries in a file being written.
  local kind content
  for kind in sources list; do
    [ "$kind" = sources ] && content=$stanzas || content=$lines
    [ "$(cat "$source_entries.$kind" 2>/dev/null)" = "$(printf '%s' "$content")" ] && continue
    printf '%s' "$content" | $sudo tee "$source_entries.$kind.new" >/dev/null
    $sudo mv "$source_entries.$kind.new" "$source_entries.$kind"
  done
  # An unrelated entry that fails to update must not stop the build; the look-up decides.
  $sudo apt-get update -qq || true
}

debian_source_version() {
  local package=$1 version=$2 found lock
  if ! apt-cache showsrc "$package" 2>/dev/null | grep -q "^Version: .*$version"; then
    # One script at a time updates apt's lists; one that waited looks again before it updates them too.
    mkdir -p "$cache"
    exec {lock}>"$cache/apt-update.lock"
    flock "$lock"
    apt-cache showsrc "$package" 2>/dev/null | grep -q "^Version: .*$version" || ensure_deb_src_entries
    exec {lock}>&-
  fi
  found=$(apt-cache showsrc "$package" | awk '/^Version: /{print $2}' | grep -E "^([0-9]+:)?$version-" | sort -V | tail -n 1)
  if [ -z "$found" ]; then
    echo "Debian offers no source of $package $version" >&2
    return 1
  fi
  echo "$found"
}

debian_source_dir() {
  local package=$1 version=$2 debian_version=$3
  local source_dir="$cache/src/$package-$version" work unpacked
  # The marker names the Debian revision unpacked: another one asked for is fetched in its place.
  if [ "$(cat "$source_dir/.unpacked" 2>/dev/null)" != "$debian_version" ]; then
    mkdir -p "$cache/src"
    work=$(mktemp -d "$cache/src/fetch.XXXXXX")
    # apt drops to its own user while it downloads; that user may write in the folder.
    chmod 777 "$work"
    if ! (cd "$work" && apt-get source -qq --only-source "$package=$debian_version" >/dev/null); then
      rm -rf "$work"
      echo "apt-get source $package=$debian_version failed" >&2
      return 1
    fi
    unpacked=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name "$package-*" | head -n 1)
    [ -n "$unpacked" ] || { echo "apt-get source gave no folder for $package" >&2; rm -rf "$work"; return 1; }
    rm -rf "$source_dir"
    mv "$unpacked" "$source_dir"
    # What was fetched stays beside the unpacked folder.
    rm -rf "$source_dir.package"
    mv "$work" "$source_dir.package"
    chmod 755 "$source_dir.package"
    echo "$debian_version" > "$source_dir/.unpacked"
  fi
  echo "$source_dir"
}

debian_source_files() {
  local package=$1 version=$2 debian_version=$3
  local files="$cache/src/$package-$version.package" work
  # The .dsc of that very revision (its file name has no epoch): another revision kept there is fetched anew.
  if [ ! -f "$files/${package}_${debian_version#*:}.dsc" ]; then
    mkdir -p "$cache/src"
    work=$(mktemp -d "$cache/src/fetch.XXXXXX")
    chmod 777 "$work"
    if ! (cd "$work" && apt-get source -qq --download-only --only-source "$package=$debian_version" >/dev/null); then
      rm -rf "$work"
      echo "apt-get source --download-only $package=$debian_version failed" >&2
      return 1
    fi
    rm -rf "$files"
    mv "$work" "$files"
    chmod 755 "$files"
  fi
  echo "$files"
}

install_licenses() {
  local source_dir=$1 prefix=$2 file
  shift 2
  mkdir -p "$prefix/licenses"
  for file in "$@"; do
    cp "$source_dir/$file" "$prefix/licenses/" || return 1
  done
  cp "$source_dir/debian/copyright" "$prefix/licenses/copyright"
}

# The fuzz build's own flags (cmake/native.cmake's sanitizers, cmake/fuzz.cmake's coverage), with -g so that a
# report names the library's source lines.
fuzz_cflags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g"

build_arches() {
  if [ $# -gt 0 ]; then echo "$@"; else echo i686 x86_64; fi
}

# The steps every library script shares, once it has defined prefix_of ARCH (the folder of an architecture's
# build). read_build_arguments: "--prefix ARCH" prints that folder and ends the script; else `arches` holds the
# architectures asked for (build_arches).
read_build_arguments() {
  if [ "${1:-}" = "--prefix" ]; then
    prefix_of "$2"
    exit 0
  fi
  read -r -a arches <<<"$(build_arches "$@")"
}

# Whether ARCH's folder is built as wanted: by default it holds its .complete marker; a script whose folders
# record more (a patch, the decoders built against) defines its own after sourcing this file.
is_built() { [ -f "$(prefix_of "$1")/.complete" ]; }

# `missing`: the architectures of `arches` that are not built (is_built).
find_missing() {
  local arch
  missing=()
  for arch in "${arches[@]}"; do
    is_built "$arch" || missing+=("$arch")
  done
}

# Ends the script, naming the first of these tools that is not installed.
require_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "$build_script: $tool is missing (make deps)" >&2; exit 1; }
  done
}

# Builds each architecture of `missing` with the script's build_one ARCH and says how long each took.
build_missing() {
  local arch start
  for arch in "${missing[@]}"; do
    start=$(date +%s)
    build_one "$arch"
    echo "$build_script: $VERSION ($debian_version) for $arch in $(( $(date +%s) - start )) s: $(prefix_of "$arch")"
  done
}

arch_folder() {
  if [ "$1" = fuzz ]; then
    echo "fuzz-$( { echo "$fuzz_cflags"; clang --version | head -n 1; } | sha256sum | cut -c 1-12)"
  else
    echo "$1"
  fi
}

write_toolchain() {
  local arch=$1 file=$2
  if [ "$arch" != fuzz ]; then
    write_mingw_toolchain "$arch" "$file"
    return
  fi
  # CMake passes the C flags to its link lines too, so the library's configure checks link with the
  # sanitizers' runtimes; fuzzer-no-link adds no main of its own.
  cat > "$file" <<TOOLCHAIN
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_FLAGS_INIT "$fuzz_cflags")
set(CMAKE_CXX_FLAGS_INIT "$fuzz_cflags")
TOOLCHAIN
}

compiler_of() {
  local arch=$1 language=$2
  if [ "$arch" = fuzz ]; then
    [ "$language" = c ] && echo "clang $fuzz_cflags" || echo "clang++ $fuzz_cflags"
  else
    [ "$language" = c ] && echo "$arch-w64-mingw32-gcc-posix" || echo "$arch-w64-mingw32-g++-posix"
  fi
}

archiver_of() {
  if [ "$1" = fuzz ]; then echo ar; else echo "$1-w64-mingw32-ar"; fi
}

write_mingw_toolchain() {
  local arch=$1 file=$2 processor
  case "$arch" in
    i686) processor=i686 ;;
    x86_64) processor=AMD64 ;;
  esac
  cat > "$file" <<TOOLCHAIN
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR $processor)
set(CMAKE_C_COMPILER $arch-w64-mingw32-gcc-posix)
set(CMAKE_RC_COMPILER $arch-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/$arch-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
TOOLCHAIN
}
