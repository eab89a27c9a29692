# What the menus need in the runtime directory beside help.txt: the
# background picture, drawn by tools/gen_background.py, and the
# demonstration programs of ./prg/, tokenized from resources/prg/*.bas.

# The picture needs PIL (python3-pil); the interpreter found first may be
# one without Debian's packages, so the system's own is tried as well.
set(K4_PIL_PYTHON "")
foreach(py ${Python3_EXECUTABLE} /usr/bin/python3)
  execute_process(COMMAND ${py} -c "import PIL" RESULT_VARIABLE k4_pil_rc OUTPUT_QUIET ERROR_QUIET)
  if(k4_pil_rc EQUAL 0)
    set(K4_PIL_PYTHON ${py})
    break()
  endif()
endforeach()
if(NOT K4_PIL_PYTHON)
  message(FATAL_ERROR "python3-pil is missing: it draws the menu background (make deps installs it)")
endif()

set(K4_MENU_OUTPUTS ${K4_RUNTIME}/background.jpg)
add_custom_command(OUTPUT ${K4_RUNTIME}/background.jpg
  COMMAND ${CMAKE_COMMAND} -E make_directory ${K4_RUNTIME}
  COMMAND ${K4_PIL_PYTHON} ${PROJECT_SOURCE_DIR}/tools/gen_background.py ${K4_RUNTIME}/background.jpg
  DEPENDS ${PROJECT_SOURCE_DIR}/tools/gen_background.py
  VERBATIM)

file(GLOB K4_DEMO_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/prg/*.bas)
foreach(src ${K4_DEMO_SOURCES})
  get_filename_component(name ${src} NAME_WE)
  set(out ${K4_RUNTIME}/prg/${name}.prg)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${K4_RUNTIME}/prg
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tools/basic_tokenize.py ${src} ${out}
    DEPENDS ${src} ${PROJECT_SOURCE_DIR}/tools/basic_tokenize.py
    VERBATIM)
  list(APPEND K4_MENU_OUTPUTS ${out})
endforeach()
add_custom_target(menu_resources ALL DEPENDS ${K4_MENU_OUTPUTS})
