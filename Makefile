# The README commands. Each target installs what is missing first.
JOBS ?= $(shell nproc)
CMAKE_GEN := -G Ninja

.PHONY: deps build run screenshot test tsan bench clean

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

# The engine and every suite without the window under ThreadSanitizer: workers, the job loop,
# the HTTP client and the command line.
tsan: deps
	cmake -S . -B build/tsan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DLANSONG_TSAN=ON -DLANSONG_WERROR=ON \
		-DLANSONG_GUI=OFF -DLANSONG_BENCH=OFF
	cmake --build build/tsan -j $(JOBS)
	cd build/tsan && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$(CURDIR)/tests/sanitizers/tsan.supp" \
		ctest --output-on-failure -j $(JOBS)

bench: build
	./build/release/bin/foundation_bench

clean:
	rm -rf build
