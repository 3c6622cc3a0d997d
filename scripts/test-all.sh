#!/usr/bin/env bash
# make test: installs what is missing, builds every configuration and runs every suite, the independent
# ones side by side, then prints each suite's output in a fixed order and fails if any suite failed.
#
# The Windows-side and end-to-end tests under Wine take longest, so their configuration is built first
# and they start as soon as it is built, while the other configurations build (one after the other, each
# with every processor) and test beside them; the Wine runs themselves go side by side too (each has its
# own display and prefix). Everything a suite prints goes to build/test-logs/<suite>.log.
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
# Wine runs side by side: about one for every two processors (each keeps one or two busy).
wine_jobs=$(( cpus / 2 > 1 ? cpus / 2 : 1 ))

# suite NAME COMMAND...: runs the command with its output in the suite's log and its status beside it.
suite() {
  local name=$1; shift
  local from=$(date +%s)
  "$@" >>"$logs/$name.log" 2>&1
  local status=$?
  echo "$status" >"$logs/$name.rc"
  echo "make test: $name $( [ $status -eq 0 ] && echo passed || echo FAILED ) in $(( $(date +%s) - from )) s (at $(elapsed))"
  return $status
}

configure_and_build() {  # preset [targets...]
  local p=$1; shift
  cmake --preset "$p" >/dev/null || return 1
  if [ $# -gt 0 ]; then
    cmake --build --preset "$p" --target "$@"
  else
    cmake --build --preset "$p"
  fi
}

# The shipped programs and the release archive, as make dist leaves them.
ship() {
  mkdir -p dist && cp build/win32/Varnholt.exe build/win32/kelvo.exe dist/ && python3 scripts/dist.py build/win32 dist &&
    python3 scripts/source_archive.py dist
}

build_and_ship() {
  configure_and_build win32 Varnholt kelvo && ship
}

windows_tests() {
  echo "Windows-side and end-to-end tests: preset $preset, $wine_jobs Wine runs side by side"
  [ "$preset" = win64 ] && echo "(x86_64 build under 64-bit Wine: this kernel runs no 32-bit programs)"
  ctest --preset "$preset" -j "$wine_jobs"
}

# 0. The fuzz configuration's first configure builds the libraries its targets drive, instrumented (about a
#    minute on a new machine, cmake/fuzz.cmake); it runs beside everything below until the fuzz suite needs it.
suite fuzz-libraries cmake --preset fuzz &
fuzz_configured=$!
# 1. The Windows tests' configuration first, with every processor; its tests start at once and run while
#    everything else builds and tests beside them.
if suite windows configure_and_build "$preset"; then
  suite windows windows_tests &
fi
# 2. The shipped programs and the release archive (the same build where the tests run it); the archive's
#    test, which builds the programs once more to compare, runs beside what follows.
if [ "$preset" = win32 ]; then
  suite shipped ship
else
  suite shipped build_and_ship
fi
if [ "$(cat "$logs/shipped.rc")" = 0 ]; then
  VARNHOLT_REBUILD_JOBS=$(( cpus / 2 > 1 ? cpus / 2 : 1 )) \
    suite release python3 tests/release/test_release_archive.py &
else
  echo "the shipped programs were not built" >"$logs/release.log"; echo 1 >"$logs/release.rc"
fi
# 3. The native configurations, each tested beside the next one's build.
for config in native asan tsan; do
  if suite "$config" configure_and_build "$config"; then
    suite "$config" ctest --preset "$config" &
  fi
done
if wait "$fuzz_configured"; then
  suite fuzz bash scripts/fuzz.sh --smoke
else
  echo "the fuzz configuration did not configure" >"$logs/fuzz.log"; echo 1 >"$logs/fuzz.rc"
fi
wait

status=0
for name in shipped release native asan tsan fuzz-libraries fuzz windows; do
  echo
  echo "================ $name ================"
  cat "$logs/$name.log"
  [ "$(cat "$logs/$name.rc" 2>/dev/null)" = 0 ] || status=1
done
echo
echo "make test: $( [ $status -eq 0 ] && echo "every suite passed" || echo "a suite FAILED" ) after $(elapsed)"
exit $status
