# Tessamo: the two commands a user needs are `make run` and `make test`.
#   make test    install what is missing, build, run every test, then again under ASan + UBSan
#   make run     build and start the application (under Xvfb with a screenshot when no display)
#   make install the program, its resources, desktop entry and icon under PREFIX (~/.local)
#   make install-component   install the Pellow5 camera plug-in into the user component folder
#   make bench   build and run the benchmarks
#   make fuzz    run each fuzz target for FUZZ_SECONDS (default 60) under ASan + UBSan
#   make format  rewrite the sources in the house format

BUILD      ?= build/release
ASAN_BUILD ?= build/asan
BENCH_BUILD ?= build/bench
FUZZ_BUILD ?= build/fuzz
JOBS       ?= $(shell nproc)
FUZZ_SECONDS ?= 60
PREFIX     ?= $(HOME)/.local
CMAKE      := cmake -G Ninja -Wno-dev

.PHONY: all deps configure build test test-release test-asan format format-check run bench fuzz fuzz-smoke install install-component clean

all: build

deps:
	@scripts/install-deps

$(BUILD)/build.ninja:
	$(CMAKE) -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

$(ASAN_BUILD)/build.ninja:
	$(CMAKE) -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DTESSAMO_SANITIZE=ON

$(BENCH_BUILD)/build.ninja:
	$(CMAKE) -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DTESSAMO_TESTS=OFF -DTESSAMO_BENCH=ON

$(FUZZ_BUILD)/build.ninja:
	CC=clang CXX=clang++ $(CMAKE) -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DTESSAMO_SANITIZE=ON -DTESSAMO_TESTS=OFF -DTESSAMO_FUZZ=ON

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

format-check: deps
	@scripts/check-format || { echo "Unformatted files: run 'make format'."; exit 1; }

format: deps
	@scripts/check-format --fix

test-release: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: deps $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	    ctest --output-on-failure -j $(JOBS)

test: format-check test-release test-asan fuzz-smoke

bench: deps $(BENCH_BUILD)/build.ninja
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	scripts/run-benchmarks $(BENCH_BUILD)

fuzz: deps $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers
	scripts/run-fuzzers $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The smoke run of `make test`: the build's output goes to a file, and each target prints one line.
fuzz-smoke: deps $(FUZZ_BUILD)/build.ninja
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers >$(FUZZ_BUILD)/fuzz-build.log 2>&1 || \
	    { tail -n 30 $(FUZZ_BUILD)/fuzz-build.log; exit 1; }
	@scripts/run-fuzzers $(FUZZ_BUILD) 5

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

install-component: build
	cmake --build $(BUILD) --target install-component

run: build install-component
	@scripts/run-app $(BUILD)

clean:
	rm -rf build
