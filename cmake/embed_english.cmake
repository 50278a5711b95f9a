# Writes the English section of the language file into a C++ source, so that
# the program shows its English texts without the file.
#   cmake -DLANGUAGE_FILE=<glang.ini> -DOUTPUT=<file.cpp> -P embed_english.cmake
# The section is every line after the header "[ENG]" (at the start of a
# line) up to the next line that starts with "[", kept byte for byte. A file
# without that section stops the build.
file(READ ${LANGUAGE_FILE} _text)
string(PREPEND _text "\n")
string(FIND "${_text}" "\n[ENG]" _header)
if(_header LESS 0)
  message(FATAL_ERROR "${LANGUAGE_FILE}: no section [ENG] at the start of a line")
endif()
string(SUBSTRING "${_text}" ${_header} -1 _text)
string(SUBSTRING "${_text}" 1 -1 _text)
string(FIND "${_text}" "\n" _line_end)
if(_line_end LESS 0)
  set(_section "")
else()
  math(EXPR _body ${_line_end}+1)
  string(SUBSTRING "${_text}" ${_body} -1 _section)
  string(FIND "${_section}" "\n[" _next)
  if(_next GREATER_EQUAL 0)
    math(EXPR _next ${_next}+1)
    string(SUBSTRING "${_section}" 0 ${_next} _section)
  endif()
endif()
string(LENGTH "${_section}" _size)
if(_size EQUAL 0)
  message(FATAL_ERROR "${LANGUAGE_FILE}: the section [ENG] holds no texts")
endif()

# Bytes as hexadecimal numbers, sixteen to a line.
string(HEX "${_section}" _hex)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _bytes "${_hex}")
string(REPEAT "0x[0-9a-f][0-9a-f]," 16 _sixteen)
string(REGEX REPLACE "(${_sixteen})" "\\1\n    " _bytes "${_bytes}")
file(WRITE ${OUTPUT}
"// Written by cmake/embed_english.cmake from the section [ENG] of
// resources/lang/glang.ini; do not edit.
#include \"app/settings/english_texts.h\"

namespace {
const unsigned char kSection[] = {
    ${_bytes}0x00};
}  // namespace

std::string_view ShippedEnglishSection() {
    return {reinterpret_cast<const char*>(kSection), sizeof kSection - 1};
}
")
