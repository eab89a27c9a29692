# The menus, driven through the polling layer's script under SDL's dummy
# video driver: one binary over the front-end library.
file(GLOB K4_MENU_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/test_*.cpp)
add_executable(kesto4_menu_tests ${K4_MENU_TEST_SOURCES})
target_link_libraries(kesto4_menu_tests PRIVATE kesto4front GTest::gtest GTest::gtest_main)
target_compile_definitions(kesto4_menu_tests PRIVATE K4_RUNTIME_DIR="${PROJECT_BINARY_DIR}/runtime")
add_dependencies(kesto4_menu_tests runtime menu_resources)
gtest_discover_tests(kesto4_menu_tests DISCOVERY_TIMEOUT 60
  PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
