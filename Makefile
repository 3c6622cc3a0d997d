# Entry points:
#   make run [DIR=/some/folder]  build and start Varnholt under Wine (on the sample folder by default)
#   make test                    build both configurations and run every test (also under ASan/UBSan and
#                                under TSan, and a short run of every fuzz target)
#   make fuzz [FUZZ_SECONDS=60]  run every fuzz target for a while; reports executions and coverage
#   make dist                    the release archive and the shipped programs in dist/
#   make screenshots             docs/screenshots/ from the real programs under Wine
SHELL := /bin/bash
DIR ?=
SAMPLE := build/sample

.PHONY: all deps native win32 windows-tests dist test run clean asan tsan fuzz

all: dist

deps:
	@bash scripts/install-deps.sh

native: deps
	@cmake --preset native >/dev/null
	@cmake --build --preset native

asan: deps
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan

# The native tests again under ThreadSanitizer: the input hooks' thread and the decode workers hand work
# to the main loop, and a data race there is a fault even when every test passes.
tsan: deps
	@cmake --preset tsan >/dev/null
	@cmake --build --preset tsan

win32: deps
	@cmake --preset win32 >/dev/null
	@cmake --build --preset win32 --target Varnholt kelvo

# The Windows-side and end-to-end tests run on the preset that this machine can run (see the script; it
# is asked after deps, which may set up how 32-bit programs run).
windows-tests: deps
	@preset=$$(bash scripts/windows-test-preset.sh); \
	cmake --preset $$preset >/dev/null && cmake --build --preset $$preset

# The release archive dist/varnholt-<VERSION>-win32.zip (scripts/dist.py), the two programs beside it, and the
# source archive dist/varnholt-<VERSION>-source.zip (scripts/source_archive.py).
dist: win32
	@mkdir -p dist
	@cp build/win32/Varnholt.exe build/win32/kelvo.exe dist/
	@python3 scripts/dist.py build/win32 dist >/dev/null
	@python3 scripts/source_archive.py dist >/dev/null
	@echo "dist/: $$(ls dist | tr '\n' ' ')"

# Everything, side by side where independent (scripts/test-all.sh); each suite's output is printed whole
# at the end, the Wine tests' last.
test:
	@bash scripts/test-all.sh

fuzz: deps
	@bash scripts/fuzz.sh

run: dist
	@bash scripts/run-under-wine.sh "$(DIR)"

clean:
	rm -rf build dist

# Benchmarks (not part of test): builds and runs both benchmark programs, measures the running shell and the
# peer viewers, and prints one table of figures (docs/PERFORMANCE.md).
.PHONY: bench
bench: deps
	@bash scripts/bench.sh

# Rewrites the golden images under tests/golden/ from the current drawing code (review the diff before committing).
.PHONY: update-golden
update-golden: native
	@VARNHOLT_UPDATE_GOLDEN=1 ctest --preset native -R "[Gg]olden" --output-on-failure

# Regenerates docs/screenshots/ from the real programs under Wine (the x86_64 build where this kernel runs
# no 32-bit programs: the same code draws the same pixels).
.PHONY: screenshots
screenshots: dist windows-tests
	@preset=$$(bash scripts/windows-test-preset.sh); \
	if [ "$$preset" = win64 ]; then \
	  VARNHOLT_PROGRAM_BITS=64 python3 scripts/screenshots.py --programs build/win64; \
	else \
	  python3 scripts/screenshots.py --programs dist; \
	fi
