#!/usr/bin/env bash
# Fails when a Windows, OpenGL or OLE header is included outside a win32/ folder.
set -u
root=${1:-.}
cd "$root" || exit 2
hits=$(git ls-files -co --exclude-standard -- '*.c' '*.cc' '*.cpp' '*.h' '*.hpp' '*.inc' 2>/dev/null \
  | grep -v -E '(^|/)win32/' | grep -v -E '^build/' \
  | xargs -r grep -l -E '#\s*include\s*[<"](windows|winuser|winbase|wingdi|ole2|olectl|ocidl|oleauto|objbase|objidl|unknwn|shlobj|shellapi|commctrl|wmp|wmpids|initguid|GL/gl|GL/glu)\.h[>"]')
if [ -n "$hits" ]; then
  echo "platform headers outside win32/:"; echo "$hits"; exit 1
fi
echo "platform headers: only in win32/ folders"
