# The button dispatch and the on-screen keyboard, on SDL's dummy video
# driver, driven through the polling layer's script; the skin pictures are
# those the build drew into the runtime directory.
if(TARGET kesto4front)
  add_executable(kesto4_input_tests sdl/test_psp_kbd.cpp sdl/test_orbik.cpp sdl/test_skins.cpp)
  target_link_libraries(kesto4_input_tests PRIVATE kesto4front GTest::gtest GTest::gtest_main)
  target_compile_definitions(kesto4_input_tests PRIVATE
    K4_RUNTIME_DIR="${PROJECT_BINARY_DIR}/runtime")
  add_dependencies(kesto4_input_tests k4_skins)
  gtest_discover_tests(kesto4_input_tests DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
endif()
