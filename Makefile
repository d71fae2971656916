# Front door: make, make demo, make test.
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: all deps build build-asan demo test bench fuzz install clean

all: build

deps:
	@scripts/deps

build: deps
	@cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null
	@cmake --build build -j $(JOBS)

build-asan: deps
	@cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DORBA_SANITIZE=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build build-asan -j $(JOBS)

demo: build
	@scripts/demo

test: build build-asan
	@echo "== tests, normal build"
	@cd build && ctest --output-on-failure -j $(JOBS)
	@echo "== tests, AddressSanitizer and UndefinedBehaviorSanitizer build"
	@cd build-asan && ctest --output-on-failure -j $(JOBS)

bench: build
	@scripts/bench

# FUZZ_SECONDS=600 make fuzz: each fuzz target for ten minutes instead of one.
fuzz: deps
	@JOBS=$(JOBS) scripts/fuzz

# make install PREFIX=/usr/local DESTDIR=/tmp/stage: the programs, the manual page, the reference.
install: deps
	@cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX="$(PREFIX)" $(CMAKE_FLAGS) >/dev/null
	@cmake --build build -j $(JOBS)
	@DESTDIR="$(DESTDIR)" cmake --install build

clean:
	rm -rf build build-asan out
