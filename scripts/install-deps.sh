#!/usr/bin/env bash
# Installs what building and testing need: the mingw-w64 i686 toolchain, 32-bit Wine with Mesa and the
# GStreamer plugins the media control plays through, Xvfb with XTest tools, ImageMagick, the native test
# libraries and clang for the sanitizer and fuzzing runs. Does nothing when everything is present.
set -euo pipefail

native_pkgs=(cmake make g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
             python3 xvfb x11-xserver-utils xdotool imagemagick libxtst-dev libx11-dev file)
i386_pkgs=(g++-mingw-w64-i686-posix mingw-w64-i686-dev g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
           wine wine32:i386 wine64 libgl1-mesa-dri:amd64 gstreamer1.0-plugins-base:amd64 gstreamer1.0-plugins-good:amd64
           libgl1-mesa-dri:i386 libgl1:i386 libglx-mesa0:i386
           gstreamer1.0-plugins-base:i386 gstreamer1.0-plugins-good:i386)

missing=()
for p in "${native_pkgs[@]}" "${i386_pkgs[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
# Some kernels of this machine kind run no 32-bit Linux programs (no IA-32 emulation), and the 32-bit Wine
# loader is one. There the loader runs through qemu-user, registered for i386 ELF files with binfmt_misc.
enable_i386_emulation() {
  /lib/ld-linux.so.2 --version >/dev/null 2>&1 && return 0
  [ -x /usr/bin/qemu-i386-static ] || return 0
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  [ -e /proc/sys/fs/binfmt_misc/register ] || $sudo mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
  [ -e /proc/sys/fs/binfmt_misc/qemu-i386 ] && return 0
  printf '%s' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386-static:F' \
    | $sudo tee /proc/sys/fs/binfmt_misc/register >/dev/null
  echo "install-deps: 32-bit programs run through qemu-i386 on this kernel"
}
if ! /lib/ld-linux.so.2 --version >/dev/null 2>&1 && [ ! -e /proc/sys/fs/binfmt_misc/qemu-i386 ]; then
  dpkg-query -W -f='${Status}' qemu-user-static 2>/dev/null | grep -q 'install ok installed' \
    || missing+=(qemu-user-static)
fi
if [ ${#missing[@]} -eq 0 ]; then
  enable_i386_emulation
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
# The posix-threads flavour of the cross compiler is the one whose C++ runtime has std::thread.
if command -v update-alternatives >/dev/null && [ -e /usr/bin/i686-w64-mingw32-g++-posix ]; then
  $sudo update-alternatives --set i686-w64-mingw32-g++ /usr/bin/i686-w64-mingw32-g++-posix >/dev/null 2>&1 || true
  $sudo update-alternatives --set i686-w64-mingw32-gcc /usr/bin/i686-w64-mingw32-gcc-posix >/dev/null 2>&1 || true
fi
enable_i386_emulation
echo "install-deps: done"
