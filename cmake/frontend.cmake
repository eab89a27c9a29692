# The handheld program kesto4: the SDL 1.2 front end over the core.
#
# kesto4front holds everything of the front end but the process entry, so
# that the SDL tests (tests/sdl/) link the very same code; kesto4 is the
# entry plus that library. The toolkit's glyph tables are generated from
# Debian's font files.
set(K4_FONT_6X10 /usr/share/fonts/X11/misc/6x10-ISO8859-1.pcf.gz CACHE FILEPATH
  "the 6 x 10 ISO 8859-1 fixed font (Debian package xfonts-base)")
set(K4_FONT_8X8 /usr/share/consolefonts/Uni2-VGA8.psf.gz CACHE FILEPATH
  "an 8 x 8 console font with a Unicode table (Debian package console-setup-linux)")

file(GLOB K4_FRONT_SOURCES CONFIGURE_DEPENDS ui/*.cpp shell/*_sdl.cpp hw/*_sdl.cpp peripherals/*_sdl.cpp)
list(REMOVE_ITEM K4_FRONT_SOURCES ${PROJECT_SOURCE_DIR}/shell/psp_main_sdl.cpp)
find_package(SDL)
find_package(SDL_image)
if(SDL_FOUND)
  foreach(font K4_FONT_6X10 K4_FONT_8X8)
    if(NOT EXISTS ${${font}})
      message(FATAL_ERROR "font file ${${font}} is missing: `make deps` installs xfonts-base and "
        "console-setup-linux (or set ${font} to another file of that kind)")
    endif()
  endforeach()
  add_custom_command(OUTPUT ${K4_GEN_DIR}/psp_font_data.inc
    COMMAND ${CMAKE_COMMAND} -E make_directory ${K4_GEN_DIR}
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tools/gen_fonts.py ${K4_FONT_6X10} ${K4_FONT_8X8}
            ${K4_GEN_DIR}/psp_font_data.inc
    DEPENDS ${PROJECT_SOURCE_DIR}/tools/gen_fonts.py ${K4_FONT_6X10} ${K4_FONT_8X8}
    VERBATIM)
  add_custom_target(k4_fonts DEPENDS ${K4_GEN_DIR}/psp_font_data.inc)

  add_library(kesto4front STATIC ${K4_FRONT_SOURCES})
  add_dependencies(kesto4front k4_fonts)
  target_include_directories(kesto4front PUBLIC ${SDL_INCLUDE_DIR} ${SDL_IMAGE_INCLUDE_DIRS})
  target_link_libraries(kesto4front PUBLIC kesto4core PNG::PNG ${SDL_LIBRARY} ${SDL_IMAGE_LIBRARIES})

  add_executable(kesto4 shell/psp_main_sdl.cpp)
  target_link_libraries(kesto4 PRIVATE kesto4front)
endif()
