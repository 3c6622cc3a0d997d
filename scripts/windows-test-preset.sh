#!/usr/bin/env bash
# Prints the CMake preset whose Windows-side and end-to-end tests this machine can run.
#
# The shipped programs are the i686 build (preset win32). Where the kernel runs no 32-bit Linux programs,
# the 32-bit Wine loader only runs through qemu-user (see scripts/install-deps.sh): a Wine process then
# needs a minute to start, Mesa's llvmpipe crashes and a frame takes minutes, so the same sources and tests
# are built for x86_64 (preset win64) and run under 64-bit Wine instead.
if [ -r /proc/sys/fs/binfmt_misc/qemu-i386 ] && head -n1 /proc/sys/fs/binfmt_misc/qemu-i386 | grep -qx enabled; then
  echo win64
else
  echo win32
fi
