# The README commands. Each target installs what is missing first.
JOBS ?= $(shell nproc)
CMAKE_GEN := -G Ninja

.PHONY: deps build run screenshot test tsan bench fuzz package install uninstall windows test-windows \
	screenshot-windows clean

deps:
	@scripts/install-deps

build: deps
	cmake -S . -B build/release $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DLANSONG_WERROR=ON
	cmake --build build/release -j $(JOBS)

# Builds only the window and what it needs (no tests, no benchmarks), saying so, then opens it.
run: deps
	@echo "make run: configuring the release build in build/release"
	cmake -S . -B build/release $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DLANSONG_WERROR=ON
	@echo "make run: building the window (lansong) and the libraries it needs; make test builds the rest"
	cmake --build build/release -j $(JOBS) --target lansong
	@echo "make run: starting build/release/bin/lansong"
	./build/release/bin/lansong

# Draws the window once on a virtual display and saves it for the README, with a neutral save
# folder (see the script), at the normal size and at a scale factor of 1.5, then the whole
# screen of three common laptops with their taskbars, the window fitted into what is left.
screenshot: build
	scripts/screenshot docs/window.png
	SCALE=1.5 scripts/screenshot docs/window-150.png
	SCALE=1.25 SCREEN=1366x768 TASKBAR=60 scripts/screenshot docs/screen-1366x768-125.png
	SCALE=1.5 SCREEN=1280x800 TASKBAR=72 scripts/screenshot docs/screen-1280x800-150.png
	SCALE=1.5 SCREEN=1920x1080 TASKBAR=72 scripts/screenshot docs/screen-1920x1080-150.png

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

# Each fuzz target runs FUZZ_SECONDS over its seed corpus (tests/fuzz/corpus); see
# tests/fuzz/run-fuzzers for what a finding leaves behind.
FUZZ_SECONDS ?= 60
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B build/fuzz $(CMAKE_GEN) -DCMAKE_BUILD_TYPE= \
		-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DLANSONG_FUZZ=ON \
		-DLANSONG_TESTS=OFF -DLANSONG_BENCH=OFF -DLANSONG_GUI=OFF
	cmake --build build/fuzz --target fuzzers -j $(JOBS)
	tests/fuzz/run-fuzzers build/fuzz/bin $(FUZZ_SECONDS)

# lansong.exe, lansong-cli.exe, the engine's suites and the installer (dist/) for 64-bit
# Windows, cross-built with MinGW-w64.
windows:
	@scripts/install-deps windows
	cmake -S . -B build/windows $(CMAKE_GEN) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
		-DCMAKE_BUILD_TYPE=Release -DLANSONG_WERROR=ON \
		-DLANSONG_BOOST_HEADERS=$(CURDIR)/build/deps/boost-1.81 \
		-DLANSONG_SQLITE_SOURCE=$(CURDIR)/build/deps/sqlite3
	cmake --build build/windows -j $(JOBS)

# The suites under wine, then the same job through lansong-cli (the build/asan one, built if
# missing) and lansong-cli.exe.
test-windows: windows
	scripts/wine-run cmd /c exit
	cd build/windows && ctest --output-on-failure -j $(JOBS)
	cmake -S . -B build/asan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DLANSONG_SANITIZE=ON -DLANSONG_WERROR=ON
	cmake --build build/asan -j $(JOBS) --target windows_parity_tests
	LANSONG_WINDOWS_CLI=$(CURDIR)/build/windows/bin/lansong-cli.exe \
		LANSONG_WINE_RUN=$(CURDIR)/scripts/wine-run \
		LANSONG_WINDOW_TESTS=$(CURDIR)/build/windows/bin/window_tests.exe \
		LANSONG_WINE_GUI_RUN=$(CURDIR)/scripts/wine-gui-run ./build/asan/bin/windows_parity_tests

# lansong.exe's window drawn once under wine on a virtual display, at 96 and at 144 DPI, and on
# the three laptop screens, for the README.
screenshot-windows: windows
	scripts/screenshot-windows docs/window-windows.png
	scripts/screenshot-windows docs/window-windows-144dpi.png 144
	SCREEN=1366x768 TASKBAR=60 scripts/screenshot-windows docs/screen-windows-1366x768-125.png 120
	SCREEN=1280x800 TASKBAR=72 scripts/screenshot-windows docs/screen-windows-1280x800-150.png 144
	SCREEN=1920x1080 TASKBAR=72 scripts/screenshot-windows docs/screen-windows-1920x1080-150.png 144

# Every benchmark: the Google Benchmark programs, then the end-to-end comparisons with curl and
# wget on loopback servers (http and https), and the window (offscreen, when built with Qt)
# against lansong-cli. Each script runs even when one before it missed a goal; at the end every
# goal is listed with whether it held, and the target fails when one was missed or a script
# failed. BENCH_SHORT=1 is a quick look: short runs, one round, fewer items.
BENCH_PROGRAMS := foundation_bench harvest_bench package_bench hostile_page_bench
BENCH_MIN_TIME := $(if $(BENCH_SHORT),--benchmark_min_time=0.01,)
BENCH_SCRIPTS := parallel_vs_curl https_vs_curl direct_pictures_vs_wget \
	description_pictures_scale hostile_memory long_list \
	$(if $(wildcard build/release/bin/window_job_bench),window_vs_cli,)
bench: build
	set -e; for program in $(BENCH_PROGRAMS); do ./build/release/bin/$$program $(BENCH_MIN_TIME); done
	@goals=$(CURDIR)/build/bench-goals.txt; : >$$goals; failed=""; \
	for script in $(BENCH_SCRIPTS); do \
		BENCH_SHORT=$(BENCH_SHORT) BENCH_GOALS=$$goals bench/$$script.sh || failed="$$failed $$script"; \
	done; \
	echo; echo "make bench: the goals"; cat $$goals; \
	if [ -n "$$failed" ]; then echo "make bench: missed a goal or failed:$$failed"; exit 1; fi; \
	echo "make bench: every goal held"

# The Debian package (.deb) of a release build of the two programs, in build/package/.
package: deps
	cmake -S . -B build/package $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DLANSONG_WERROR=ON \
		-DLANSONG_TESTS=OFF -DLANSONG_BENCH=OFF
	cmake --build build/package -j $(JOBS)
	cd build/package && cpack -G DEB

# Installs the release build of `make build` under PREFIX (run it with sudo for /usr/local).
PREFIX ?= /usr/local
install:
	cmake --install build/release --prefix $(PREFIX)

# Removes what `make install` put in place, as build/release/install_manifest.txt lists it: the
# browsers' registrations of the host among it.
uninstall:
	@test -f build/release/install_manifest.txt || \
		{ echo "make uninstall: build/release has installed nothing"; exit 1; }
	xargs -d '\n' rm -f -- < build/release/install_manifest.txt

clean:
	rm -rf build
