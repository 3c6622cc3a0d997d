#!/usr/bin/env bash
# Checks the shipped programs: 32-bit (PE32, i386) GUI programs that import only Windows system DLLs.
set -u
status=0
allowed='^(KERNEL32|USER32|GDI32|OPENGL32|GLU32|OLE32|OLEAUT32|SHELL32|COMCTL32|ADVAPI32|msvcrt|WS2_32|SHLWAPI|VERSION|IMM32|WINMM)\.dll$'
for exe in dist/Varnholt.exe dist/kelvo.exe; do
  kind=$(file -b "$exe")
  case "$kind" in
    "PE32 executable (GUI) Intel 80386"*) ;;
    *) echo "check-dist: $exe is not a 32-bit GUI program: $kind"; status=1 ;;
  esac
  for dll in $(i686-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p'); do
    if ! echo "$dll" | grep -qiE "$allowed"; then
      echo "check-dist: $exe imports $dll, which is not a Windows system DLL"; status=1
    fi
  done
done
[ $status -eq 0 ] && echo "check-dist: dist/Varnholt.exe and dist/kelvo.exe are PE32 GUI programs importing only system DLLs"
exit $status
