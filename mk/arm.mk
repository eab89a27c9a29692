# The ARM builds (included by the Makefile): the core, kesto4-run and the
# core tests for the handheld's processor class, run under qemu-user, and
# the gp2x program cross-built against Debian's armel SDL 1.2.
ARM_BUILD   ?= build-arm
GP2X_BUILD  ?= build-gp2x
ARM_SYSROOT ?= build-arm-sysroot
ARM_TOOLCHAIN = $(CURDIR)/cmake/arm-linux-gnueabi.cmake
# Host packages of the cross build: the compiler and its runtimes (the
# sanitizers' too), qemu-user, GoogleTest's source, and strace for the check
# that the desktop program never opens /dev/mem.
ARM_PACKAGES = g++-arm-linux-gnueabi qemu-user strace googletest
# armel packages unpacked into ARM_SYSROOT (see tools/arm_sysroot.sh): the
# -dev packages for headers and link libraries, and after --closure the
# run-time libraries that the link must resolve.
ARM_SYSROOT_PACKAGES = zlib1g-dev libpng-dev libsdl1.2-dev libsdl-image1.2-dev \
                       --closure zlib1g libpng16-16 libsdl1.2debian libsdl-image1.2

.PHONY: deps-arm arm-sysroot build-arm test-arm test-arm-plain build-gp2x

deps-arm: PACKAGE_SET = $(ARM_PACKAGES)
deps-arm:
	@dpkg --print-foreign-architectures | grep -qx armel || \
	  { $(SUDO) dpkg --add-architecture armel && $(SUDO) apt-get update -qq; }
	@ls /var/lib/apt/lists/*_binary-armel_Packages* >/dev/null 2>&1 || $(SUDO) apt-get update -qq
	@missing=""; for p in $(PACKAGE_SET); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$missing; \
	fi

arm-sysroot: deps-arm
	bash tools/arm_sysroot.sh $(ARM_SYSROOT) $(ARM_SYSROOT_PACKAGES)

# The host build's programs are the other side of the comparison tests, and
# the gp2x build's program is checked there too.
build-arm: build build-gp2x arm-sysroot
	cmake -S . -B $(ARM_BUILD) -DCMAKE_TOOLCHAIN_FILE=$(ARM_TOOLCHAIN) \
	  -DK4_ARM_SYSROOT=$(CURDIR)/$(ARM_SYSROOT) -DK4_ARM_STATIC=ON -DK4_PLATFORM=host \
	  -DK4_HOST_RUN=$(CURDIR)/$(BUILD)/kesto4-run -DK4_HOST_PROGRAM=$(CURDIR)/$(BUILD)/kesto4 \
	  -DK4_GP2X_BUILD=$(CURDIR)/$(GP2X_BUILD) \
	  -DCMAKE_DISABLE_FIND_PACKAGE_SDL=ON -DCMAKE_DISABLE_FIND_PACKAGE_SDL_image=ON
	cmake --build $(ARM_BUILD) -j $(JOBS)

# `make test` runs the plain pass; `make test-arm` both.
test-arm: test-arm-plain test-arm-asan
test-arm-plain: build-arm
	cd $(ARM_BUILD) && ctest --output-on-failure -j $(JOBS)

# The handheld program itself; the ARM build's cross.gp2x_program checks it
# (only looked at, never run: it would write the SoC's registers). By
# default it is built with Debian's armel toolchain and libraries (ARMv5TE:
# for the checks here); GP2X_PREFIX and GP2X_SYSROOT name a device toolchain
# and the handheld's libraries instead (cmake/gp2x-device.cmake), and the
# whole program must then be ARMv4T.
GP2X_PREFIX  ?=
GP2X_SYSROOT ?=
ifeq ($(GP2X_PREFIX)$(GP2X_SYSROOT),)
build-gp2x: deps arm-sysroot
	cmake -S . -B $(GP2X_BUILD) -DCMAKE_TOOLCHAIN_FILE=$(ARM_TOOLCHAIN) \
	  -DK4_ARM_SYSROOT=$(CURDIR)/$(ARM_SYSROOT) -DK4_ARM_STATIC=OFF -DK4_PLATFORM=gp2x
	cmake --build $(GP2X_BUILD) -j $(JOBS) --target kesto4
else
build-gp2x: deps
	cmake -S . -B $(GP2X_BUILD) -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/gp2x-device.cmake \
	  -DK4_GP2X_PREFIX=$(GP2X_PREFIX) -DK4_GP2X_SYSROOT=$(GP2X_SYSROOT) -DK4_PLATFORM=gp2x
	cmake --build $(GP2X_BUILD) -j $(JOBS) --target kesto4
	bash tools/armv4t_check.sh $(GP2X_PREFIX)objdump $(GP2X_BUILD)/kesto4
endif

# The sanitizer pass on ARM (its settings are in the toolchain file).
ARM_ASAN_BUILD ?= build-arm-asan
.PHONY: build-arm-asan test-arm-asan
build-arm-asan: build arm-sysroot
	cmake -S . -B $(ARM_ASAN_BUILD) -DCMAKE_TOOLCHAIN_FILE=$(ARM_TOOLCHAIN) \
	  -DK4_ARM_SYSROOT=$(CURDIR)/$(ARM_SYSROOT) -DK4_ARM_STATIC=ON -DK4_PLATFORM=host \
	  -DK4_HOST_RUN=$(CURDIR)/$(BUILD)/kesto4-run \
	  -DK4_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_DISABLE_FIND_PACKAGE_SDL=ON -DCMAKE_DISABLE_FIND_PACKAGE_SDL_image=ON
	cmake --build $(ARM_ASAN_BUILD) -j $(JOBS)

test-arm-asan: build-arm-asan
	cd $(ARM_ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)

# What a frame costs on the handheld's processor (tools/arm_cost.py): ARM
# instructions, cache misses of an ARM920T cache model and estimated cycles,
# counted under qemu-user by a plugin of our own.
.PHONY: arm-cost
$(ARM_BUILD)/qemu_insn_count.so: tools/qemu_insn_count.c
	mkdir -p $(ARM_BUILD)
	cc -shared -fPIC -O2 -Wall -Wextra -Werror -o $@ $<
arm-cost: build-arm $(ARM_BUILD)/qemu_insn_count.so
	python3 tools/arm_cost.py $(ARM_BUILD)/qemu_insn_count.so $(ARM_BUILD)/kesto4-run --qemu-cpu arm926
