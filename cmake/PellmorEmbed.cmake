# pellmor_embed_bytes(TARGET target HEADER name.h NAMESPACE ns ENTRIES kName=path ...)
# Writes name.h into the target's binary folder with each file as a
# byte-exact string constant (EmbedBytes.cmake), and makes the target wait for
# it and find it.
function(pellmor_embed_bytes)
  cmake_parse_arguments(E "" "TARGET;HEADER;NAMESPACE" "ENTRIES" ${ARGN})
  set(files "")
  foreach(entry IN LISTS E_ENTRIES)
    string(FIND "${entry}" "=" equals)
    math(EXPR start "${equals} + 1")
    string(SUBSTRING "${entry}" ${start} -1 path)
    list(APPEND files ${path})
  endforeach()
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${E_HEADER})
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${output} -DNAMESPACE=${E_NAMESPACE} "-DENTRIES=${E_ENTRIES}"
            -P ${PROJECT_SOURCE_DIR}/cmake/EmbedBytes.cmake
    DEPENDS ${files} ${PROJECT_SOURCE_DIR}/cmake/EmbedBytes.cmake
    COMMENT "Embedding ${E_HEADER}"
    VERBATIM)
  target_sources(${E_TARGET} PRIVATE ${output})
  target_include_directories(${E_TARGET} PRIVATE ${CMAKE_CURRENT_BINARY_DIR})
endfunction()
