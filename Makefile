# The two set-up commands: `make run` and `make test`; `make bench` for the benchmarks and
# `make fuzz` for the fuzz targets (clang, libFuzzer).
BUILD      ?= build
TEST_BUILD ?= build-test
BENCH_BUILD ?= build-bench
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_JOBS  ?= 2
CMAKE_GEN  := -G Ninja

.PHONY: deps build run test bench fuzz screenshot clean

deps:
	@scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORLIMO_TESTS=OFF
	cmake --build $(BUILD)

run: build
	$(BUILD)/app/orlimo

test: deps
	cmake -S . -B $(TEST_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DORLIMO_SANITIZE=ON
	cmake --build $(TEST_BUILD)
	ctest --test-dir $(TEST_BUILD) --output-on-failure -j$$(nproc)

bench: deps
	cmake -S . -B $(BENCH_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DORLIMO_TESTS=OFF -DORLIMO_BENCH=ON
	cmake --build $(BENCH_BUILD)
	$(BENCH_BUILD)/bench/orlimo_bench

# Each target runs FUZZ_SECONDS, FUZZ_JOBS at a time; a finding fails and names its folder.
fuzz:
	@scripts/install-deps fuzz
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DORLIMO_TESTS=OFF -DORLIMO_FUZZ=ON
	cmake --build $(FUZZ_BUILD) --target orlimo_fuzz_targets
	FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_JOBS=$(FUZZ_JOBS) scripts/fuzz $(FUZZ_BUILD)

screenshot: build
	scripts/screenshot $(BUILD)/app/orlimo docs/screenshot.png

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(BENCH_BUILD) $(FUZZ_BUILD)
