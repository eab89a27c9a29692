# Turns a firmware image into a C++ array: cmake -DIN=... -DOUT=... -DNAME=...
file(READ "${IN}" hex HEX)
string(LENGTH "${hex}" len)
math(EXPR bytes "${len} / 2")
if(NOT bytes EQUAL 16384)
  message(FATAL_ERROR "${IN}: ${bytes} bytes, a ROM bank must be 16384")
endif()
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," body "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n" body "${body}")
file(WRITE "${OUT}" "// Generated from ${IN} by the build; do not edit.\n"
  "extern const unsigned char ${NAME}[16384];\n"
  "const unsigned char ${NAME}[16384] = {\n${body}\n};\n")
