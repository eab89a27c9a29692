# The front end's tests: every tests/sdl/test_front_*.cpp in one binary that
# links kesto4front, run under SDL's dummy video and audio drivers (no
# display, no sound card). front_fixture.h gives each test a fresh working
# directory and the screen.
if(TARGET kesto4front)
  file(GLOB K4_FRONT_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/sdl/test_front_*.cpp)
  add_executable(kesto4_front_tests ${K4_FRONT_TEST_SOURCES})
  target_include_directories(kesto4_front_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(kesto4_front_tests PRIVATE kesto4front GTest::gtest GTest::gtest_main)
  target_compile_definitions(kesto4_front_tests PRIVATE K4_RUNTIME_DIR="${PROJECT_BINARY_DIR}/runtime"
    K4_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  add_dependencies(kesto4_front_tests k4_skins)
  gtest_discover_tests(kesto4_front_tests DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
endif()
