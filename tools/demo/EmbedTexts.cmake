# Writes a header that holds konf1.txt, konf2.txt and konf.ini.in as string
# constants. Every byte becomes a \xNN escape, so carriage returns and any
# non-ASCII text survive the compiler unchanged.
# Usage: cmake -DOUTPUT=... -DKONF1=... -DKONF2=... -DKONF_INI=... -P EmbedTexts.cmake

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

embed(kKonf1Template "${KONF1}" konf1)
embed(kKonf2Template "${KONF2}" konf2)
embed(kKonfIniTemplate "${KONF_INI}" konfIni)

set(text "// Generated from tools/demo/konf1.txt, konf2.txt and konf.ini.in; do not edit.\n#pragma once\n\n#include <string_view>\n\nnamespace pellmor::demo {\n\n${konf1}${konf2}${konfIni}} // namespace pellmor::demo\n")

file(WRITE "${OUTPUT}" "${text}")
