# The README commands. Each target installs what is missing first.
JOBS ?= $(shell nproc)
CMAKE_GEN := -G Ninja

.PHONY: deps build run screenshot test bench fuzz clean

deps:
	@scripts/install-deps

build: deps
	cmake -S . -B build/release $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DLANSONG_WERROR=ON
	cmake --build build/release -j $(JOBS)

run: build
	./build/release/bin/lansong

# Draws the window once on a virtual display and saves it for the README.
screenshot: build
	xvfb-run -a -s "-screen 0 1280x800x24" ./build/release/bin/lansong --screenshot docs/window.png

test: deps
	cmake -S . -B build/asan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DLANSONG_SANITIZE=ON -DLANSONG_WERROR=ON
	cmake --build build/asan -j $(JOBS)
	cd build/asan && ctest --output-on-failure -j $(JOBS)

# Each fuzz target runs FUZZ_SECONDS over its seed corpus (tests/fuzz/corpus); see
# tests/fuzz/run-fuzzers for what a finding leaves behind.
FUZZ_SECONDS ?= 60
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B build/fuzz $(CMAKE_GEN) -DCMAKE_BUILD_TYPE= \
		-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DLANSONG_FUZZ=ON \
		-DLANSONG_TESTS=OFF -DLANSONG_BENCH=OFF -DLANSONG_GUI=OFF
	cmake --build build/fuzz --target fuzzers -j $(JOBS)
	tests/fuzz/run-fuzzers build/fuzz/bin $(FUZZ_SECONDS)

bench: build
	./build/release/bin/foundation_bench

clean:
	rm -rf build
