# Thin front over CMake. `make run` and `make test` are the two commands of the README.
# Each target configures its build folder with the options it needs (a no-op when they
# are set already) and builds only what it runs. CMAKE_ARGS adds options to every
# configure, e.g. CMAKE_ARGS=-DTAMBLET_WINDOWS=OFF where there are no windows to build.
BUILD      ?= build
BUILD_SAN  ?= build-sanitize
BUILD_TSAN ?= build-thread
BUILD_FUZZ ?= build-fuzz
BUILD_WIN  ?= build-windows
BUILD_PKG  ?= build-package
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_ARGS ?=
# WERROR=ON makes a warning in the program's own code fail the build, as in CI. Every
# configure is given it, so a build without it turns it off again.
WERROR     ?= OFF
override CMAKE_ARGS := -DTAMBLET_WERROR=$(WERROR) $(CMAKE_ARGS)
# Seconds the fuzzer runs (the build's default, a minute, when empty).
FUZZ_SECONDS ?=

CONFIGURE = cmake -S . -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: setup needs build run test test-x11 faults test-long bench test-sanitize test-thread fuzz package check-release \
  windows test-windows windows-release test-windows-release clean

# Everything any target needs.
setup:
	@bash scripts/install_dependencies.sh

# What the target being made needs (USES, set per target below;
# scripts/install_dependencies.sh names the packages of each use).
USES = build test
needs:
	@bash scripts/install_dependencies.sh $(USES)
run:                     USES = build
test faults:             USES = build test
test-x11:                USES = build test x11 wayland
test-long:               USES = build test
bench:                   USES = build test bench
test-sanitize test-thread: USES = build test
fuzz:                    USES = build test fuzz
windows test-windows:    USES = build windows
windows-release test-windows-release: USES = build windows release
package check-release:   USES = build package

# The fuzzer has a build folder of its own, so the tests here never include its
# minute-long run.
build: needs
	$(CONFIGURE) -B $(BUILD) -DBUILD_TESTING=ON -DTAMBLET_FUZZ=OFF $(CMAKE_ARGS)
	cmake --build $(BUILD) -j $(JOBS)

# The program alone, so that running it needs no test tools; a folder that make test
# configured keeps its tests.
RUN_TESTING = $(if $(shell grep -s '^BUILD_TESTING:BOOL=ON' $(BUILD)/CMakeCache.txt),ON,OFF)
run: needs
	$(CONFIGURE) -B $(BUILD) -DBUILD_TESTING=$(RUN_TESTING) -DTAMBLET_FUZZ=OFF $(CMAKE_ARGS)
	cmake --build $(BUILD) -j $(JOBS) --target tamblet
	@bash scripts/run.sh $(BUILD)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -LE 'fuzz|x11|long'

# The windows on a real X server (Xvfb and openbox, driven by xdotool); each case starts
# its own display.
test-x11: build
	ctest --test-dir $(BUILD) -L x11 --output-on-failure

# The tests too slow for make test: a source of more than 2^31 lines (2 GiB on disk).
test-long: build
	ctest --test-dir $(BUILD) -L long --output-on-failure

# The fault sweep alone.
faults: build
	ctest --test-dir $(BUILD) -L faults --output-on-failure

# The run's times against the floor's in one process; tamblet-run against the floors and
# the Python and gawk scripts on three batches (bench/compare.sh); its instructions
# counted by callgrind, which do not move with the machine's load (bench/instructions.sh);
# peak memory (bench/peak_rss.sh); a run from the window against tamblet-run's. Each
# checks the pages.
bench: needs
	$(CONFIGURE) -B $(BUILD) -DTAMBLET_BENCH=ON -DTAMBLET_FUZZ=OFF $(CMAKE_ARGS)
	cmake --build $(BUILD) -j $(JOBS) --target run_benchmark replicate tamblet-run floor window_run
	$(BUILD)/bench/run_benchmark
	bash bench/compare.sh $(BUILD)
	bash bench/instructions.sh $(BUILD)
	bash bench/peak_rss.sh $(BUILD)
	bash bench/window_run.sh $(BUILD)

test-sanitize: needs
	cmake -S . -B $(BUILD_SAN) -DCMAKE_BUILD_TYPE=Debug -DTAMBLET_SANITIZE=ON \
	  -DBUILD_TESTING=ON -DTAMBLET_FUZZ=OFF $(CMAKE_ARGS)
	cmake --build $(BUILD_SAN) -j $(JOBS)
	ctest --test-dir $(BUILD_SAN) --output-on-failure -j $(JOBS) -LE 'fuzz|x11|long'

# The tests that drive a run on a thread of its own beside the windows (and the engine's
# stop, which the windows' thread asks), under the thread sanitizer. Qt itself is not
# built with it, so the tests of Qt's own threads (the file dialog's) are left out, and a
# report inside Qt's own waits is suppressed (tests/support/tsan.supp).
TSAN_TESTS = long_run_test engine_tests
test-thread: needs
	cmake -S . -B $(BUILD_TSAN) -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON -DTAMBLET_FUZZ=OFF \
	  -DCMAKE_CXX_FLAGS="-fsanitize=thread -O1" -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread $(CMAKE_ARGS)
	cmake --build $(BUILD_TSAN) -j $(JOBS) --target $(TSAN_TESTS)
	TSAN_OPTIONS="halt_on_error=1 suppressions=$(CURDIR)/tests/support/tsan.supp" ctest --test-dir $(BUILD_TSAN) --output-on-failure \
	  -R '^($(subst $() ,|,$(TSAN_TESTS)))$$'

# The fuzzer alone, for a minute (FUZZ_SECONDS=600 for ten), built with clang; the inputs
# it finds are kept in its build folder. A folder configured for another compiler is
# configured afresh (CMake keeps the compiler it first found).
FUZZ_FRESH = $(if $(shell grep -s '^CMAKE_CXX_COMPILER:.*clang' $(BUILD_FUZZ)/CMakeCache.txt),,--fresh)
fuzz: needs
	$(CONFIGURE) -B $(BUILD_FUZZ) $(FUZZ_FRESH) -DCMAKE_CXX_COMPILER=clang++ -DBUILD_TESTING=ON \
	  -DTAMBLET_FUZZ=ON $(CMAKE_ARGS)
	cmake --build $(BUILD_FUZZ) -j $(JOBS) --target line_reader_fuzzer
	TAMBLET_FUZZ_SECONDS=$(FUZZ_SECONDS) ctest --test-dir $(BUILD_FUZZ) -L fuzz --verbose

# The native Windows program, cross-built with MinGW-w64, and its tests under Wine.
CONFIGURE_WIN = cmake -S . -B $(BUILD_WIN) --toolchain cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON -DTAMBLET_FUZZ=OFF -DTAMBLET_WINDOWS=ON $(CMAKE_ARGS)
windows: needs
	$(CONFIGURE_WIN)
	cmake --build $(BUILD_WIN) -j $(JOBS)

test-windows: windows
	@bash scripts/test_windows.sh $(BUILD_WIN) $(JOBS)

# The Windows release in $(BUILD_WIN)/dist/: the portable zip, the installer and their
# SHA256SUMS, built from the programs alone; then its checks under Wine.
windows-release: needs
	$(CONFIGURE_WIN)
	cmake --build $(BUILD_WIN) -j $(JOBS) --target windows_release

test-windows-release: windows-release
	@JOBS=$(JOBS) bash tests/release/windows_release_test.sh $(BUILD_WIN)

# The Debian package, built as Debian builds its own: installed under /usr, with the
# distribution's compiler and linker flags (all its hardening), stripped.
BUILDFLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags
package: needs
	cmake -S . -B $(BUILD_PKG) -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
	  -DBUILD_TESTING=OFF -DTAMBLET_FUZZ=OFF -DTAMBLET_SANITIZE=OFF \
	  -DCMAKE_CXX_FLAGS="$$($(BUILDFLAGS) --get CXXFLAGS) $$($(BUILDFLAGS) --get CPPFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$($(BUILDFLAGS) --get LDFLAGS)" $(CMAKE_ARGS)
	cmake --build $(BUILD_PKG) -j $(JOBS)
	cd $(BUILD_PKG) && cpack -G DEB

# What a distribution checks: the menu entry, the metainfo, the package, the format.
check-release: package
	@bash scripts/check_release.sh $(BUILD_PKG)

clean:
	rm -rf $(BUILD) $(BUILD_SAN) $(BUILD_TSAN) $(BUILD_FUZZ) $(BUILD_WIN) $(BUILD_PKG)
