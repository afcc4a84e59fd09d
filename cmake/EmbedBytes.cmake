# Writes a header that holds files as byte-exact string constants. Every byte
# becomes a \xNN escape, so carriage returns, non-ASCII text and binary data
# survive the compiler unchanged.
# Usage: cmake -DOUTPUT=header.h -DNAMESPACE=ns -DENTRIES="kName=path;kOther=path" -P EmbedBytes.cmake

function(embed name path out)
  file(READ "${path}" hex HEX)
  string(LENGTH "${hex}" digits)
  set(body "")
  set(offset 0)
  # Lines of 24 bytes; adjacent literals join into one.
  while(offset LESS digits)
    string(SUBSTRING "${hex}" ${offset} 48 chunk)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" chunk "${chunk}")
    string(APPEND body "\n    \"${chunk}\"")
    math(EXPR offset "${offset} + 48")
  endwhile()
  if(body STREQUAL "")
    set(body " \"\"")
  endif()
  set(${out}
      "inline constexpr char ${name}Bytes[] =${body};\ninline constexpr std::string_view ${name}(${name}Bytes, sizeof ${name}Bytes - 1);\n\n"
      PARENT_SCOPE)
endfunction()

set(constants "")
set(sources "")
foreach(entry IN LISTS ENTRIES)
  string(FIND "${entry}" "=" equals)
  string(SUBSTRING "${entry}" 0 ${equals} name)
  math(EXPR start "${equals} + 1")
  string(SUBSTRING "${entry}" ${start} -1 path)
  embed(${name} "${path}" text)
  string(APPEND constants "${text}")
  get_filename_component(file "${path}" NAME)
  string(APPEND sources " ${file}")
endforeach()

file(WRITE "${OUTPUT}" "// Generated from${sources}; do not edit.\n#pragma once\n\n#include <string_view>\n\nnamespace ${NAMESPACE} {\n\n${constants}} // namespace ${NAMESPACE}\n")
