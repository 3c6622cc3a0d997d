#!/usr/bin/env bash
# Exits 0 when this kernel runs 32-bit x86 Linux programs itself, 1 when it does not (IA-32 emulation
# switched off, as on some machines of this kind), so that nothing 32-bit needs to be installed to ask.
#
# The question is put to the kernel with the smallest program there is: a 93-byte static i386 ELF whose
# one instruction sequence is exit(0). A kernel without IA-32 support refuses to execute it. Where
# qemu-user has been registered for i386 programs, an earlier set-up found no native support.
set -u
if [ -r /proc/sys/fs/binfmt_misc/qemu-i386 ] && head -n1 /proc/sys/fs/binfmt_misc/qemu-i386 | grep -qx enabled; then
  exit 1
fi
probe=$(mktemp "${TMPDIR:-/tmp}/ia32-probe.XXXXXX") || exit 1
trap 'rm -f "$probe"' EXIT
# ELF header (52 bytes), one loadable segment (32 bytes) at 0x08048000, then mov eax,1; xor ebx,ebx; int 0x80.
printf '\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00' >"$probe"
printf '\x02\x00\x03\x00\x01\x00\x00\x00\x54\x80\x04\x08\x34\x00\x00\x00' >>"$probe"
printf '\x00\x00\x00\x00\x00\x00\x00\x00\x34\x00\x20\x00\x01\x00\x00\x00\x00\x00\x00\x00' >>"$probe"
printf '\x01\x00\x00\x00\x00\x00\x00\x00\x00\x80\x04\x08\x00\x80\x04\x08' >>"$probe"
printf '\x5d\x00\x00\x00\x5d\x00\x00\x00\x05\x00\x00\x00\x00\x10\x00\x00' >>"$probe"
printf '\xb8\x01\x00\x00\x00\x31\xdb\xcd\x80' >>"$probe"
chmod +x "$probe"
"$probe" 2>/dev/null
