# Included at the end of tests/CMakeLists.txt in a cross build: the tests
# that cannot run on the target are named here with the reason, and show in
# ctest's summary as disabled rather than passing without having run.
set(K4_CROSS_SKIPPED)
# The scripts that start the front end (kesto4 itself, or in a real window).
file(GLOB K4_CROSS_SCRIPTS ${PROJECT_SOURCE_DIR}/tests/scripts/*.sh)
foreach(script ${K4_CROSS_SCRIPTS})
  file(READ ${script} text)
  if(text MATCHES "prog=\"\\$K4BIN/kesto4\"|xwin_lib\\.sh")
    get_filename_component(name ${script} NAME_WE)
    list(APPEND K4_CROSS_SKIPPED
      "script.${name}|the front end is not part of this build (the core, kesto4-run and the core tests are)")
  endif()
endforeach()
foreach(entry ${K4_CROSS_SKIPPED})
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 name)
  list(GET parts 1 reason)
  if(TEST ${name})
    set_tests_properties(${name} PROPERTIES DISABLED TRUE)
    message(STATUS "not run on ${CMAKE_SYSTEM_PROCESSOR}: ${name}: ${reason}")
  endif()
endforeach()

# The same session on the build machine and on the target, compared byte for
# byte; it needs the build machine's kesto4-run (K4_HOST_RUN).
set(K4_HOST_RUN "" CACHE FILEPATH "the build machine's kesto4-run, for the comparison with the target")
add_test(NAME cross.same_bytes_as_the_build_machine
  COMMAND bash ${PROJECT_SOURCE_DIR}/tests/cross/compare_with_host.sh)
set_tests_properties(cross.same_bytes_as_the_build_machine PROPERTIES ENVIRONMENT
  "K4HOSTRUN=${K4_HOST_RUN};K4RUN=${K4_RUN_COMMAND}")
if(NOT K4_HOST_RUN)
  set_tests_properties(cross.same_bytes_as_the_build_machine PROPERTIES DISABLED TRUE)
  message(STATUS "not run: cross.same_bytes_as_the_build_machine: no K4_HOST_RUN given")
endif()

# The handheld program of a gp2x cross build (K4_GP2X_BUILD) and the desktop
# program of the host build (K4_HOST_PROGRAM): what each is, and what the
# desktop one never does.
set(K4_GP2X_BUILD "" CACHE PATH "a gp2x cross build directory, for the check of its program")
set(K4_HOST_PROGRAM "" CACHE FILEPATH "the host build's kesto4")
add_test(NAME cross.gp2x_program COMMAND bash ${PROJECT_SOURCE_DIR}/tests/cross/gp2x_program.sh)
set_tests_properties(cross.gp2x_program PROPERTIES ENVIRONMENT
  "GP2X_PROG=${K4_GP2X_BUILD}/kesto4;GP2X_OBJS=${K4_GP2X_BUILD}/CMakeFiles;HOST_PROG=${K4_HOST_PROGRAM};READELF=arm-linux-gnueabi-readelf")
if(NOT K4_GP2X_BUILD OR NOT K4_HOST_PROGRAM)
  set_tests_properties(cross.gp2x_program PROPERTIES DISABLED TRUE)
  message(STATUS "not run: cross.gp2x_program: no K4_GP2X_BUILD and K4_HOST_PROGRAM given")
endif()
