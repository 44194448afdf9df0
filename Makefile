# The two set-up commands: `make run` and `make test`; `make bench` for the benchmarks and
# `make fuzz` for the fuzz targets (clang, libFuzzer).
# `make test CXX=clang++` (or `make test-clang`) builds and tests with clang++ in a tree of its own;
# without CXX on the command line or in the environment, CMake's default (g++) builds.
BUILD      ?= build
TEST_BUILD ?= build-test$(if $(findstring clang,$(COMPILER)),-clang)
BENCH_BUILD ?= build-bench
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_JOBS  ?= 2
FUZZ_TARGETS ?=
CMAKE_GEN  := -G Ninja
COMPILER   := $(if $(filter-out default,$(origin CXX)),$(CXX))
CMAKE_CXX  := $(if $(COMPILER),-DCMAKE_CXX_COMPILER=$(COMPILER))

PREFIX     ?= /usr/local

.PHONY: deps build run test test-clang format format-check tidy bench fuzz screenshot install uninstall
.PHONY: package clean

deps:
	@scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORLIMO_TESTS=OFF
	cmake --build $(BUILD)

run: build
	$(BUILD)/app/orlimo

# The suite, then the formatting check (a second or so; tidy, far slower, stays a target of its own).
test: deps
	cmake -S . -B $(TEST_BUILD) $(CMAKE_GEN) $(CMAKE_CXX) -DCMAKE_BUILD_TYPE=Debug -DORLIMO_SANITIZE=ON
	cmake --build $(TEST_BUILD)
	ctest --test-dir $(TEST_BUILD) --output-on-failure -j$$(nproc)
	@$(MAKE) --no-print-directory format-check

test-clang:
	$(MAKE) test CXX=clang++

# The project's .clang-format and .clang-tidy over its own sources. tidy reads the compile
# commands of the clang test tree, which it configures and builds when needed.
# The tracked sources still on disk (a file deleted but not yet committed is not checked).
SOURCES      = $(wildcard $(shell git ls-files '*.cpp' '*.h' 2>/dev/null))
SOURCE_DIRS := document|storage|find|recovery|session|overview|compare|diffview|platform|editor|search|appinfo|app|demo|tests|bench|fuzz

format:
	clang-format -i $(SOURCES)

format-check:
	@if [ -z "$(SOURCES)" ]; then echo "format-check: no git checkout, so no sources to check" >&2; \
	else clang-format --dry-run -Werror $(SOURCES) && echo "format-check: the sources are formatted"; fi

tidy: deps
	cmake -S . -B build-test-clang $(CMAKE_GEN) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DORLIMO_SANITIZE=ON
	cmake --build build-test-clang
	run-clang-tidy -p build-test-clang -quiet '^$(CURDIR)/($(SOURCE_DIRS))/'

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
	FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_JOBS=$(FUZZ_JOBS) FUZZ_TARGETS="$(FUZZ_TARGETS)" scripts/fuzz $(FUZZ_BUILD)

# DESTDIR, when set, is honoured for a staged install. uninstall, given the PREFIX and DESTDIR
# that install had, removes the files that install put there and nothing else: each install's
# files are kept in $(BUILD)/installed-files.txt with where they went (CMake's own manifest has
# no DESTDIR, and only the last install's files).
install: build
	DESTDIR="$(DESTDIR)" scripts/install-tree install $(BUILD) $(PREFIX)

uninstall:
	DESTDIR="$(DESTDIR)" scripts/install-tree uninstall $(BUILD) $(PREFIX)

package: build
	cd $(BUILD) && cpack -G DEB

# The README's picture: the program's own icon, as a sample file in a neutral folder.
screenshot: build
	scripts/screenshot $(BUILD)/app/orlimo docs/screenshot.png \
	  resources/icons/hicolor/256x256/apps/io.github.orlimo.Orlimo.png example.png

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(BENCH_BUILD) build-test-clang $(FUZZ_BUILD)
