# Writes the bytes of a .mo file as a C++ array, for the programs that carry their catalogue
# (the Windows build). Run as cmake -DMO=file.mo -DNAME=variable -DOUT=file.cc -P this file;
# a missing .mo (no msgfmt at configure time) gives an empty catalogue.
set(bytes "")
set(size 0)
if(EXISTS "${MO}")
  file(READ "${MO}" hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")
endif()
if(size EQUAL 0)
  set(bytes "0")  # an array cannot be empty; the size says there is nothing
endif()
file(WRITE "${OUT}"
     "// Made by cmake/embed_catalogue.cmake from ${MO}: edit the .po file instead.\n"
     "#include <cstddef>\n\n"
     "namespace messages {\n\n"
     "extern const unsigned char ${NAME}[] = {\n    ${bytes}};\n"
     "extern const std::size_t ${NAME}_size = ${size};\n\n"
     "}  // namespace messages\n")
