# Included from the top CMakeLists.txt when cross-compiling (the ARM build of
# cmake/arm-linux-gnueabi.cmake): what a cross build needs beyond the
# toolchain file, before the libraries are looked for.

# A static link wants the archives, not the shared objects beside them.
if(K4_ARM_STATIC)
  set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
endif()

# Debian's libgtest-dev holds host archives only; its source tree is built
# for the target instead.
set(K4_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest source tree")
if(EXISTS ${K4_GTEST_SOURCE}/CMakeLists.txt)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${K4_GTEST_SOURCE} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  foreach(t gtest gtest_main)
    target_compile_options(${t} PRIVATE -w)
  endforeach()
endif()

# Programs that the tests start by path (kesto4-run) run through qemu-user:
# a wrapper script with the runner's name stands in for it.
set(K4_RUN_COMMAND ${PROJECT_BINARY_DIR}/kesto4-run-emulated)
string(REPLACE ";" " " K4_EMULATOR_LINE "${CMAKE_CROSSCOMPILING_EMULATOR}")
file(WRITE ${K4_RUN_COMMAND}
  "#!/bin/sh\nexec ${K4_EMULATOR_LINE} '${PROJECT_BINARY_DIR}/kesto4-run' \"$@\"\n")
file(CHMOD ${K4_RUN_COMMAND} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
     GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# prg2tap likewise, for the scripts that make tapes with it.
set(K4_PRG2TAP_COMMAND ${PROJECT_BINARY_DIR}/prg2tap-emulated)
file(WRITE ${K4_PRG2TAP_COMMAND}
  "#!/bin/sh\nexec ${K4_EMULATOR_LINE} '${PROJECT_BINARY_DIR}/prg2tap' \"$@\"\n")
file(CHMOD ${K4_PRG2TAP_COMMAND} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
     GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The frame's hot code side by side at the start of the text on ARM, for the
# handheld's instruction cache (cmake/arm-hot-text.ld says why). Not under
# the sanitizers, whose instrumented code has other sizes altogether.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^arm" AND NOT K4_SANITIZE)
  add_compile_options(-ffunction-sections)
  add_link_options(-Wl,-T,${PROJECT_SOURCE_DIR}/cmake/arm-hot-text.ld)
endif()
