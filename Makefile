# Thin front over CMake. `make run` and `make test` are the two commands of the README.
BUILD      ?= build
BUILD_SAN  ?= build-sanitize
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_ARGS ?=

.PHONY: run test test-sanitize setup build build-sanitize bench clean

setup:
	@bash scripts/setup.sh

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS)

build: setup $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@bash scripts/run.sh $(BUILD)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

$(BUILD_SAN)/CMakeCache.txt:
	cmake -S . -B $(BUILD_SAN) -DCMAKE_BUILD_TYPE=Debug -DTAMBLET_SANITIZE=ON $(CMAKE_ARGS)

build-sanitize: setup $(BUILD_SAN)/CMakeCache.txt
	cmake --build $(BUILD_SAN) -j $(JOBS)

test-sanitize: build-sanitize
	ctest --test-dir $(BUILD_SAN) --output-on-failure -j $(JOBS)

bench: build
	$(BUILD)/bench/run_benchmark

clean:
	rm -rf $(BUILD) $(BUILD_SAN)

# The fault sweep alone, and the fuzzer alone (FUZZ_SECONDS=600 runs it for ten minutes
# instead of the usual minute; the inputs it finds are kept in the build folder).
FUZZ_SECONDS ?=
.PHONY: faults fuzz

faults: build
	ctest --test-dir $(BUILD) -L faults --output-on-failure

fuzz: build
	TAMBLET_FUZZ_SECONDS=$(FUZZ_SECONDS) ctest --test-dir $(BUILD) -L fuzz --verbose
