# The README commands. Each target installs what is missing first.
JOBS ?= $(shell nproc)
CMAKE_GEN := -G Ninja

.PHONY: deps build run screenshot test bench windows test-windows clean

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

# lansong-cli.exe and the engine's suites for 64-bit Windows, cross-built with MinGW-w64.
windows:
	@scripts/install-deps windows
	cmake -S . -B build/windows $(CMAKE_GEN) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
		-DCMAKE_BUILD_TYPE=Release -DLANSONG_WERROR=ON \
		-DLANSONG_BOOST_HEADERS=$(CURDIR)/build/deps/boost-1.81
	cmake --build build/windows -j $(JOBS)

# The suites under wine, then the same job through lansong-cli (the build/asan one, built if
# missing) and lansong-cli.exe.
test-windows: windows
	scripts/wine-run cmd /c exit
	cd build/windows && ctest --output-on-failure -j $(JOBS)
	cmake -S . -B build/asan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DLANSONG_SANITIZE=ON -DLANSONG_WERROR=ON
	cmake --build build/asan -j $(JOBS) --target windows_parity_tests
	LANSONG_WINDOWS_CLI=$(CURDIR)/build/windows/bin/lansong-cli.exe \
		LANSONG_WINE_RUN=$(CURDIR)/scripts/wine-run ./build/asan/bin/windows_parity_tests

bench: build
	./build/release/bin/foundation_bench

clean:
	rm -rf build
