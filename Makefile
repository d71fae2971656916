# Front door: make, make demo, make test.
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
PREFIX ?= /usr/local
DESTDIR ?=
# The package groups that scripts/deps installs first: building and running needs only
# build; the test, benchmark and fuzz tools come with their own targets.
DEPS = build
# Set by make demo: one line of progress; the build's own lines go to build/build.log, shown
# only when it fails.
QUIET =
# make's "Entering directory" and "Leaving directory" lines say nothing here.
MAKEFLAGS += --no-print-directory

.PHONY: all deps build build-asan demo test bench fuzz install package clean

all: build

deps:
	@scripts/deps $(DEPS)

build: deps
	@cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null
	@scripts/build build $(JOBS) $(if $(QUIET),quiet)

build-asan: deps
	@cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DORBA_SANITIZE=ON $(CMAKE_FLAGS) >/dev/null
	@scripts/build build-asan $(JOBS)

demo: QUIET = 1
demo: build
	@scripts/demo

test: DEPS = build test
test: build build-asan
	@JOBS=$(JOBS) scripts/test

bench: DEPS = build bench
bench: build
	@scripts/bench

# FUZZ_SECONDS=600 make fuzz: each fuzz target for ten minutes instead of one.
fuzz: DEPS = build fuzz
fuzz: deps
	@JOBS=$(JOBS) scripts/fuzz

# make install PREFIX=/usr/local DESTDIR=/tmp/stage: the programs, the manual page, the reference.
install: deps
	@cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX="$(PREFIX)" $(CMAKE_FLAGS) >/dev/null
	@scripts/build build $(JOBS)
	@DESTDIR="$(DESTDIR)" cmake --install build

# make package: build/orba_VERSION_ARCH.deb of everything make install installs, under /usr.
package: DEPS = build package
package: build
	@cd build && cpack -G DEB | grep -F 'generated'

clean:
	rm -rf build build-asan out
