# The on-screen keyboard's skins, drawn by tools/gen_skins.cpp into the
# runtime directory's graphics/: "default" and "contrast", twelve RGBA PNG
# pictures each, from the keyboard's character table and the 6 x 10 font.
if(TARGET kesto4front)
  set(K4_SKIN_NAMES default contrast)
  set(K4_SKIN_PICTURES keys keys_t keys_s keys_c keys_c_t keys_s_c nums nums_t nums_s nums_c nums_c_t nums_s_c)
  set(K4_SKIN_FILES "")
  foreach(skin ${K4_SKIN_NAMES})
    foreach(pic ${K4_SKIN_PICTURES})
      list(APPEND K4_SKIN_FILES ${K4_RUNTIME}/graphics/${skin}/${pic}.png)
    endforeach()
  endforeach()

  add_executable(k4_gen_skins tools/gen_skins.cpp ui/psp_orbik_chars.cpp ui/psp_font.cpp)
  add_dependencies(k4_gen_skins k4_fonts)
  target_link_libraries(k4_gen_skins PRIVATE kesto4core PNG::PNG)
  add_custom_command(OUTPUT ${K4_SKIN_FILES}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${K4_RUNTIME}/graphics
    COMMAND k4_gen_skins ${K4_RUNTIME}/graphics
    DEPENDS k4_gen_skins
    VERBATIM)
  add_custom_target(k4_skins ALL DEPENDS ${K4_SKIN_FILES})
endif()
