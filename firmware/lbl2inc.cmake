# Turns an ld65 label file into ca65 assignments with a prefix:
# cmake -DIN=x.lbl -DOUT=x.inc -DPREFIX=b_ -P lbl2inc.cmake
# The function ROM is linked apart from BASIC and the KERNAL and names
# their exported routines this way.
file(STRINGS "${IN}" lines)
set(body "; Generated from ${IN} by the build; do not edit.\n")
foreach(l ${lines})
  if(l MATCHES "^al 00([0-9A-Fa-f]+) \\.([A-Za-z_][A-Za-z0-9_]*)$")
    string(APPEND body "${PREFIX}${CMAKE_MATCH_2} = $${CMAKE_MATCH_1}\n")
  endif()
endforeach()
file(WRITE "${OUT}.tmp" "${body}")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different "${OUT}.tmp" "${OUT}")
file(REMOVE "${OUT}.tmp")
