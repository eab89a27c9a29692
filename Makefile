# Kesto/4: `make run` and `make test` are the whole set-up on a Debian machine.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
PLATFORM   ?= host
# `make fuzz`: seconds per target, which targets (default all built:
# prg zip tap tapeload settings mapping drive d64 load_check help requester picture
# and the others' ones) and how many run at once.
FUZZ_SECONDS ?= 30
FUZZ_TARGETS ?=
FUZZ_JOBS ?= 1

# Everything the build and the tests need, as Debian packages.
PACKAGES = build-essential cmake pkg-config libgtest-dev libpng-dev zlib1g-dev \
           cc65 libsdl1.2-dev libsdl-image1.2-dev python3 cc1541 cbmconvert \
           xfonts-base console-setup-linux xvfb xdotool imagemagick python3-pil
# Only `make fuzz` needs these (clang's libFuzzer and sanitizer runtimes).
FUZZ_PACKAGES = clang libclang-rt-14-dev
# `make bench` counts instructions with callgrind.
BENCH_PACKAGES = valgrind
# The true drive's tests make and read D64 images with these.
PACKAGES += cc1541 cbmconvert
SUDO = $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: all deps fuzz-deps build asan test test-plain test-asan fuzz run runtime clean bench bench-deps compare

all: build

deps: PACKAGE_SET = $(PACKAGES)
fuzz-deps: PACKAGE_SET = $(FUZZ_PACKAGES)
bench-deps: PACKAGE_SET = $(BENCH_PACKAGES)
deps fuzz-deps bench-deps:
	@missing=""; for p in $(PACKAGE_SET); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  $(SUDO) apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$missing; \
	fi

# Configured every time, like asan, so that a changed PLATFORM reaches an
# existing build directory.
build: deps
	cmake -S . -B $(BUILD) -DK4_PLATFORM=$(PLATFORM)
	cmake --build $(BUILD) -j $(JOBS)

asan: deps
	cmake -S . -B $(ASAN_BUILD) -DK4_PLATFORM=$(PLATFORM) -DK4_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(ASAN_BUILD) -j $(JOBS)

test-plain: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: asan
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j $(JOBS)

test: test-plain test-asan test-arm-plain

# Coverage-guided fuzzing of the readers of outside data (fuzz/): a clang
# build of its own, then every target for FUZZ_SECONDS from seeds it makes.
fuzz: deps fuzz-deps
	cmake -S . -B $(FUZZ_BUILD) -DK4_PLATFORM=$(PLATFORM) -DK4_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	FUZZ_JOBS=$(FUZZ_JOBS) bash fuzz/run_fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

run: build
	@if [ -x $(BUILD)/kesto4 ]; then cd $(BUILD)/runtime && exec ../kesto4; \
	else echo "kesto4 was not built (SDL 1.2 missing?); the headless runner is $(BUILD)/kesto4-run"; exit 1; fi

# Speed figures of the three workloads (tools/bench/bench.py); REF=path to
# another kesto4-run measures it alongside, alternating run by run.
# `make compare REF=...` checks that both give byte-identical outputs.
REF ?=
bench: bench-deps build
	python3 tools/bench/bench.py $(BUILD)/kesto4-run $(if $(REF),--ref $(REF))

compare: build
	@[ -n "$(REF)" ] || { echo "make compare REF=path/to/other/kesto4-run"; exit 2; }
	python3 tools/bench/compare.py $(REF) $(BUILD)/kesto4-run

include mk/arm.mk
include mk/soak.mk

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(ARM_BUILD) $(ARM_ASAN_BUILD) $(GP2X_BUILD) $(ARM_SYSROOT)
