#!/usr/bin/env bash
# make test: installs what is missing, builds every configuration and runs every suite, the independent
# ones side by side, then prints each suite's output in a fixed order and fails if any suite failed.
#
# The Windows-side and end-to-end tests under Wine take longest, so their configuration is built first
# and they start as soon as it is built, while the native configurations still build and test beside
# them; the Wine runs themselves go side by side too (each has its own display and prefix). Everything a
# suite prints goes to build/test-logs/<suite>.log.
set -u
cd "$(dirname "$0")/.."

started=$(date +%s)
elapsed() { echo "$(( $(date +%s) - started )) s"; }

bash scripts/install-deps.sh || exit 1
echo "make test: dependencies ready after $(elapsed)"

preset=$(bash scripts/windows-test-preset.sh)
logs=build/test-logs
rm -rf "$logs"
mkdir -p "$logs"
cpus=$(nproc)
# Builds share the processors: each gets a share of them, at least two.
build_jobs=$(( cpus / 3 > 2 ? cpus / 3 : 2 ))
# Wine runs side by side: about one for every two processors (each keeps one or two busy).
wine_jobs=$(( cpus / 2 > 1 ? cpus / 2 : 1 ))

# suite NAME COMMAND...: runs the command with its output in the suite's log and its status beside it.
suite() {
  local name=$1; shift
  local from=$(date +%s)
  "$@" >"$logs/$name.log" 2>&1
  local status=$?
  echo "$status" >"$logs/$name.rc"
  echo "make test: $name $( [ $status -eq 0 ] && echo passed || echo FAILED ) in $(( $(date +%s) - from )) s (at $(elapsed))"
}

configure_and_build() {  # preset [targets...]
  local p=$1; shift
  cmake --preset "$p" >/dev/null || return 1
  if [ $# -gt 0 ]; then
    cmake --build --preset "$p" -j "$build_jobs" --target "$@"
  else
    cmake --build --preset "$p" -j "$build_jobs"
  fi
}

windows_suite() {
  configure_and_build "$preset" || return 1
  # Where the tests run the shipped build itself, the shipped programs come from this same build.
  [ "$preset" = win32 ] && { ship || return 1; }
  echo "Windows-side and end-to-end tests: preset $preset, $wine_jobs Wine runs side by side"
  [ "$preset" = win64 ] && echo "(x86_64 build under 64-bit Wine: this kernel runs no 32-bit programs)"
  ctest --preset "$preset" -j "$wine_jobs"
}

ship() {
  mkdir -p dist && cp build/win32/Varnholt.exe build/win32/kelvo.exe dist/ && bash scripts/check-dist.sh
}

shipped_programs() {
  configure_and_build win32 Varnholt kelvo && ship
}

native_suite() {  # preset
  configure_and_build "$1" && ctest --preset "$1"
}

suite windows windows_suite &
if [ "$preset" = win32 ]; then
  echo "the shipped programs are built and checked with the Windows tests" >"$logs/shipped.log"
  echo 0 >"$logs/shipped.rc"
else
  suite shipped shipped_programs &
fi
suite native native_suite native &
suite asan native_suite asan &
suite tsan native_suite tsan &
suite fuzz bash scripts/fuzz.sh --smoke &
wait

status=0
for name in shipped native asan tsan fuzz windows; do
  echo
  echo "================ $name ================"
  cat "$logs/$name.log"
  [ "$(cat "$logs/$name.rc" 2>/dev/null)" = 0 ] || status=1
done
echo
echo "make test: $( [ $status -eq 0 ] && echo "every suite passed" || echo "a suite FAILED" ) after $(elapsed)"
exit $status
