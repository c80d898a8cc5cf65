# The two commands a new machine needs: `make run` and `make test`.
BUILD      ?= build
BENCH_DIR  ?= build-bench
FUZZ_DIR   ?= build-fuzz
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=
BASE       ?= $(HOME)/.local/share/zaldero
FUZZ_TIME  ?= 60

ifdef CI
CMAKE_ARGS += -DZALDERO_WERROR=ON
endif

# A compiler cache, where one is installed, speeds up rebuilds of several checkouts.
ifneq ($(shell command -v ccache),)
CMAKE_ARGS += -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
endif

.PHONY: all deps configure build run test bench fuzz format clean

all: build

deps:
	@bash scripts/setup-deps.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_ARGS)

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./zaldero --build-dir $(BUILD) --base "$(BASE)"

test: build
	ctest --test-dir $(BUILD) --output-on-failure --no-tests=error -j $(JOBS)

bench: deps
	cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DZALDERO_BUILD_TESTS=OFF \
	      -DZALDERO_BUILD_BENCH=ON $(CMAKE_ARGS)
	cmake --build $(BENCH_DIR) -j $(JOBS)
	bash scripts/run-benchmarks.sh $(BENCH_DIR)

fuzz: deps
	CXX=clang++-14 cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	      -DZALDERO_BUILD_UI=OFF -DZALDERO_BUILD_TESTS=OFF -DZALDERO_BUILD_FUZZ=ON \
	      -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
	cmake --build $(FUZZ_DIR) -j $(JOBS)
	bash scripts/run-fuzzers.sh $(FUZZ_DIR) $(FUZZ_TIME)

format:
	find src tests bench fuzz -name '*.cpp' -o -name '*.h' | xargs clang-format-14 -i

clean:
	rm -rf $(BUILD) $(BENCH_DIR) $(FUZZ_DIR)
