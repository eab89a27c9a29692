# Cross build for the handheld's processor class: ARM920T (ARMv4T), ARM
# instruction set, soft float, with Debian's armel cross compiler.
#
# K4_ARM_SYSROOT is a directory holding the armel libraries the build links
# (zlib and libpng, and SDL for the gp2x program), unpacked from Debian's
# armel packages by tools/arm_sysroot.sh. The C and C++ runtime come from the
# cross compiler's own tree, /usr/arm-linux-gnueabi.
#
# K4_ARM_STATIC=ON links the programs statically (kesto4-run and the tests,
# so that they run under qemu-user with no library path to set up; with
# K4_SANITIZE only zlib and libpng are linked statically, the C runtime and
# the sanitizers' come from the cross compiler's tree through qemu's -L); the
# gp2x program links dynamically against the handheld's own libraries.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_C_COMPILER arm-linux-gnueabi-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabi-g++)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabi)

set(K4_ARM_SYSROOT "" CACHE PATH "armel libraries unpacked from Debian packages")
option(K4_ARM_STATIC "link the programs statically" ON)
set(K4_QEMU_ARM qemu-arm CACHE STRING "qemu-user for ARM")
# The ARMv5TE core that qemu-user offers closest to the ARM920T (Debian's
# armel C library itself needs ARMv5TE).
set(K4_QEMU_CPU arm926 CACHE STRING "processor model qemu-user emulates")

set(K4_ARM_FLAGS "-march=armv4t -marm -mfloat-abi=soft")
# Debian's cross compiler makes position-independent executables unless told
# otherwise, which reach every table and global through the GOT: a load or
# two more each time, some 2% of an emulated frame. The handheld's own
# toolchains make position-dependent code, and so does this build (but for
# the sanitizer pass, which is left as the runtimes expect).
set(K4_ARM_NOPIE "")
if(NOT K4_SANITIZE)
  string(APPEND K4_ARM_FLAGS " -fno-pie")
  set(K4_ARM_NOPIE "-no-pie ")
endif()
set(CMAKE_C_FLAGS_INIT "${K4_ARM_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${K4_ARM_FLAGS}")
# The sanitizer runtimes exist only as shared libraries, and need the 64-bit
# atomics of libatomic on this processor.
if(K4_SANITIZE)
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-latomic")
elseif(K4_ARM_STATIC)
  set(CMAKE_EXE_LINKER_FLAGS_INIT "${K4_ARM_NOPIE}-static")
elseif(K4_ARM_SYSROOT)
  # The libraries SDL needs only at run time must still be found for the link.
  set(CMAKE_EXE_LINKER_FLAGS_INIT
    "${K4_ARM_NOPIE}-Wl,-rpath-link,${K4_ARM_SYSROOT}/usr/lib/arm-linux-gnueabi -Wl,-rpath-link,${K4_ARM_SYSROOT}/lib/arm-linux-gnueabi -Wl,-rpath-link,${K4_ARM_SYSROOT}/usr/lib/arm-linux-gnueabi/pulseaudio")
endif()

set(CMAKE_FIND_ROOT_PATH /usr/arm-linux-gnueabi ${K4_ARM_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR ${K4_QEMU_ARM} -cpu ${K4_QEMU_CPU} -L /usr/arm-linux-gnueabi)
if(K4_SANITIZE)
  # Every run under the emulator, the build's test listing included, gets the
  # sanitizer settings; leak checking is off since LeakSanitizer cannot stop
  # the threads of a process under qemu-user. They go through env: set with
  # qemu's own -E they did not reach the sanitizers' start-up.
  list(PREPEND CMAKE_CROSSCOMPILING_EMULATOR env
    ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1)
endif()
