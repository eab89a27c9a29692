# Cross build of the handheld program with a device toolchain: a cross
# compiler for C++17 whose own C and C++ runtime are built for the ARM920T
# (ARMv4T), and a sysroot holding the handheld's libraries, SDL 1.2,
# SDL_image 1.2, libpng and zlib, all built for ARMv4T (a GP2X SDK's, or
# ones built with it). Debian's armel toolchain and libraries are ARMv5TE
# (their C library and zlib hold BLX and CLZ), good for building and testing
# here, not for the device.
#   K4_GP2X_PREFIX   the compiler's prefix, e.g. /opt/gp2x/bin/arm-gp2x-linux-gnueabi-
#   K4_GP2X_SYSROOT  the device's root of headers and libraries
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(K4_GP2X_PREFIX "$ENV{K4_GP2X_PREFIX}" CACHE STRING "the device cross compiler's prefix")
set(K4_GP2X_SYSROOT "$ENV{K4_GP2X_SYSROOT}" CACHE PATH "the device's headers and libraries")
if(NOT K4_GP2X_PREFIX OR NOT K4_GP2X_SYSROOT)
  message(FATAL_ERROR "a device build needs K4_GP2X_PREFIX and K4_GP2X_SYSROOT")
endif()
set(CMAKE_C_COMPILER ${K4_GP2X_PREFIX}gcc)
set(CMAKE_CXX_COMPILER ${K4_GP2X_PREFIX}g++)
set(CMAKE_SYSROOT ${K4_GP2X_SYSROOT})
set(CMAKE_C_FLAGS_INIT "-march=armv4t -marm -mfloat-abi=soft")
set(CMAKE_CXX_FLAGS_INIT "-march=armv4t -marm -mfloat-abi=soft")
set(CMAKE_FIND_ROOT_PATH ${K4_GP2X_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
