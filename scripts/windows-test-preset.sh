#!/usr/bin/env bash
# Prints the CMake preset whose Windows-side and end-to-end tests this machine can run.
#
# The shipped programs are the i686 build (preset win32), tested under 32-bit Wine. Where the kernel runs
# no 32-bit Linux programs, the 32-bit Wine loader could only run through a user-mode emulator (a Wine
# process then needs a minute to start, Mesa's llvmpipe crashes and a frame takes minutes), so the same
# sources and tests are built for x86_64 (preset win64) and run under 64-bit Wine instead.
if bash "$(dirname "$0")/kernel-runs-32-bit.sh"; then
  echo win32
else
  echo win64
fi
