# Included from the top CMakeLists.txt (so that the generated sources are
# visible to the core library). The built-in firmware: every .s under kernal/ and basic/ is assembled with
# ca65 and linked with ld65 into one 16384-byte image per ROM bank, which is
# then compiled into the core as a byte array.
set(K4_FW_SRC ${PROJECT_SOURCE_DIR}/firmware)
set(K4_FW_BIN ${PROJECT_BINARY_DIR}/firmware)
find_program(CA65 ca65 REQUIRED)
find_program(LD65 ld65 REQUIRED)

function(k4_rom name cfg symbol)
  file(GLOB srcs CONFIGURE_DEPENDS ${K4_FW_SRC}/${name}/*.s)
  file(GLOB incs CONFIGURE_DEPENDS ${K4_FW_SRC}/${name}/*.inc
                                   ${K4_FW_SRC}/*.inc)
  set(objs)
  foreach(src ${srcs})
    get_filename_component(base ${src} NAME_WE)
    set(obj ${K4_FW_BIN}/${name}/${base}.o)
    add_custom_command(OUTPUT ${obj}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${K4_FW_BIN}/${name}
      COMMAND ${CA65} -I ${K4_FW_SRC} -I ${K4_FW_SRC}/${name}
              -I ${K4_FW_BIN} -o ${obj} ${src}
      DEPENDS ${src} ${incs} ${K4_FIRMWARE_GENERATED}
      VERBATIM)
    list(APPEND objs ${obj})
  endforeach()
  set(bin ${K4_FW_BIN}/${name}.bin)
  add_custom_command(OUTPUT ${bin}
    COMMAND ${LD65} -C ${K4_FW_SRC}/${cfg} -m ${K4_FW_BIN}/${name}.map
            -Ln ${K4_FW_BIN}/${name}.lbl -o ${bin} ${objs}
    DEPENDS ${objs} ${K4_FW_SRC}/${cfg}
    VERBATIM)
  set(cpp ${K4_FW_BIN}/${name}_image.cpp)
  add_custom_command(OUTPUT ${cpp}
    COMMAND ${CMAKE_COMMAND} -DIN=${bin} -DOUT=${cpp} -DNAME=${symbol}
            -P ${PROJECT_SOURCE_DIR}/cmake/bin2cpp.cmake
    DEPENDS ${bin} ${PROJECT_SOURCE_DIR}/cmake/bin2cpp.cmake
    VERBATIM)
  set(K4_FIRMWARE_SOURCES ${K4_FIRMWARE_SOURCES} ${cpp} PARENT_SCOPE)
endfunction()

# The character set is kept as a text drawing and turned into an include
# for the KERNAL at build time.
set(K4_CHARSET_INC ${K4_FW_BIN}/charset.inc)
add_custom_command(OUTPUT ${K4_CHARSET_INC}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${K4_FW_BIN}
  COMMAND ${CMAKE_COMMAND} -DIN=${K4_FW_SRC}/charset.txt -DOUT=${K4_CHARSET_INC}
          -P ${K4_FW_SRC}/charset2inc.cmake
  DEPENDS ${K4_FW_SRC}/charset.txt ${K4_FW_SRC}/charset2inc.cmake
  VERBATIM)
set(K4_FIRMWARE_GENERATED ${K4_CHARSET_INC})

set(K4_FIRMWARE_SOURCES)
# BASIC names the KERNAL only by its fixed entries, so it is linked first;
# the KERNAL's and the function ROM's code that calls into BASIC names
# BASIC's exported routines by the addresses its link gave them.
k4_rom(basic basic.cfg k4_builtin_basic)
set(K4_FIRMWARE_GENERATED ${K4_CHARSET_INC} ${K4_FW_BIN}/basic_syms.inc)
k4_rom(kernal kernal.cfg k4_builtin_kernal)

foreach(rom basic kernal)
  string(SUBSTRING ${rom} 0 1 pfx)
  add_custom_command(OUTPUT ${K4_FW_BIN}/${rom}_syms.inc
    COMMAND ${CMAKE_COMMAND} -DIN=${K4_FW_BIN}/${rom}.lbl
            -DOUT=${K4_FW_BIN}/${rom}_syms.inc -DPREFIX=${pfx}_
            -P ${K4_FW_SRC}/lbl2inc.cmake
    DEPENDS ${K4_FW_BIN}/${rom}.bin ${K4_FW_SRC}/lbl2inc.cmake
    VERBATIM)
endforeach()
set(K4_FIRMWARE_GENERATED ${K4_CHARSET_INC}
    ${K4_FW_BIN}/basic_syms.inc ${K4_FW_BIN}/kernal_syms.inc)
k4_rom(ext ext.cfg k4_builtin_ext)
# The true drive's DOS: a ROM of its own, for the 1541's processor.
k4_rom(dos1541 dos1541.cfg k4_builtin_dos1541)
