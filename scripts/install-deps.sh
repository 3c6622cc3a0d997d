#!/usr/bin/env bash
# Installs what building and testing need: the mingw-w64 toolchains, Wine with Mesa and the GStreamer
# plugins the media control plays through (their 32-bit half where the kernel runs 32-bit programs), Xvfb
# with XTest tools, ImageMagick, the native test libraries (and the picture libraries, with the tools that
# make the WebP, AVIF and HEIC fixtures; meson and ninja build dav1d) and clang for the sanitizer and fuzzing runs.
# Does nothing when everything is present.
set -euo pipefail
# Then the libraries of the Windows programs (scripts/windows-libraries.txt), each built once per version.
trap '[ $? -ne 0 ] || { bash "$(dirname "$0")/build-libjpeg-turbo.sh" && bash "$(dirname "$0")/build-libwebp.sh" &&
                        bash "$(dirname "$0")/build-libraw.sh" && bash "$(dirname "$0")/build-libheif.sh" &&
                        bash "$(dirname "$0")/build-lcms2.sh" && bash "$(dirname "$0")/build-cmyk-profile.sh"; }' EXIT

native_pkgs=(cmake make g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
             python3 xvfb x11-xserver-utils xdotool imagemagick libxtst-dev libx11-dev file faketime
             libjpeg62-turbo-dev libwebp-dev libheif-dev webp libavif-bin libheif-examples nasm dpkg-dev
             meson ninja-build liblcms2-dev
             g++-mingw-w64-i686-posix mingw-w64-i686-dev g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
             wine wine64 libgl1-mesa-dri gstreamer1.0-plugins-base gstreamer1.0-plugins-good)
native_pkgs+=(libraw-dev)  # the camera RAW codec's native library
native_pkgs+=(argyll)  # colprof, which makes the default CMYK profile (scripts/build-cmyk-profile.sh)
# The 32-bit half of Wine, Mesa and GStreamer runs the shipped i686 programs under test. Some kernels of
# this machine kind run no 32-bit Linux programs (no IA-32 emulation): there the Windows-side tests run
# the x86_64 build under 64-bit Wine (scripts/windows-test-preset.sh), and the 32-bit half, about 900 MB
# of packages, would never run.
i386_pkgs=(wine32:i386 libgl1-mesa-dri:i386 libgl1:i386 libglx-mesa0:i386
           gstreamer1.0-plugins-base:i386 gstreamer1.0-plugins-good:i386)
# Videos: Wine's Media Foundation decodes H.264 and MPEG-4 through GStreamer's libav plugins; ffmpeg makes the
# test clips.
native_pkgs+=(ffmpeg gstreamer1.0-libav)
i386_pkgs+=(gstreamer1.0-libav:i386)
wanted=("${native_pkgs[@]}")
if bash "$(dirname "$0")/kernel-runs-32-bit.sh"; then
  wanted+=("${i386_pkgs[@]}")
fi

missing=()
for p in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "install-deps: installing ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if [[ " ${missing[*]}" == *":i386"* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get -o DPkg::Lock::Timeout=300 update -qq
$sudo apt-get -o DPkg::Lock::Timeout=300 install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
# The posix-threads flavour of the cross compiler is the one whose C++ runtime has std::thread.
if command -v update-alternatives >/dev/null && [ -e /usr/bin/i686-w64-mingw32-g++-posix ]; then
  $sudo update-alternatives --set i686-w64-mingw32-g++ /usr/bin/i686-w64-mingw32-g++-posix >/dev/null 2>&1 || true
  $sudo update-alternatives --set i686-w64-mingw32-gcc /usr/bin/i686-w64-mingw32-gcc-posix >/dev/null 2>&1 || true
fi
echo "install-deps: done"
