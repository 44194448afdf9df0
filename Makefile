# The two set-up commands: `make run` and `make test`; `make bench` for the benchmarks.
BUILD      ?= build
TEST_BUILD ?= build-test
BENCH_BUILD ?= build-bench
CMAKE_GEN  := -G Ninja
PREFIX     ?= /usr/local

.PHONY: deps build run test bench screenshot install uninstall package clean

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

# DESTDIR, when set, is honoured by cmake --install and lands in the manifest.
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

uninstall:
	xargs rm -f < $(BUILD)/install_manifest.txt

package: build
	cd $(BUILD) && cpack -G DEB

screenshot: build
	scripts/screenshot $(BUILD)/app/orlimo docs/screenshot.png

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(BENCH_BUILD)
