# Included at the end of tests/CMakeLists.txt in a cross build: the tests
# that cannot run on the target are named here with the reason, and show in
# ctest's summary as disabled rather than passing without having run.
set(K4_CROSS_SKIPPED
  "script.frontend_smoke|the front end is not part of this build (the core, kesto4-run and the core tests are)")
foreach(entry ${K4_CROSS_SKIPPED})
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 name)
  list(GET parts 1 reason)
  if(TEST ${name})
    set_tests_properties(${name} PROPERTIES DISABLED TRUE)
    message(STATUS "not run on ${CMAKE_SYSTEM_PROCESSOR}: ${name}: ${reason}")
  endif()
endforeach()
