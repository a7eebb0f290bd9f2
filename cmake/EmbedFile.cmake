# embed_file(TARGET target INPUT file SYMBOL name)
# Turns a file into a C++ source that defines
#   extern const unsigned char <name>[]; extern const std::size_t <name>Size;
# and adds it to the target. The source is regenerated whenever the file changes.
set(EMBED_FILE_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/EmbedFileScript.cmake)

function(embed_file)
  cmake_parse_arguments(ARG "" "TARGET;INPUT;SYMBOL;DEPENDS" "" ${ARGN})
  set(output ${CMAKE_CURRENT_BINARY_DIR}/embedded_${ARG_SYMBOL}.cc)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${ARG_INPUT} -DOUTPUT=${output} -DSYMBOL=${ARG_SYMBOL}
            -P ${EMBED_FILE_SCRIPT}
    DEPENDS ${ARG_INPUT} ${EMBED_FILE_SCRIPT} ${ARG_DEPENDS}
    COMMENT "Embedding ${ARG_INPUT} as ${ARG_SYMBOL}"
    VERBATIM)
  target_sources(${ARG_TARGET} PRIVATE ${output})
endfunction()
