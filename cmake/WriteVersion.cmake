# Writes the version header of the programs: the repository's tag when the
# checkout stands on one, else its commit; VERSION when given (a source tree
# without its repository). Run at every build, it rewrites the header only
# when the version changed, so nothing rebuilds for nothing.
#   cmake -DSOURCE_DIR=... -DOUTPUT=... [-DVERSION=...] -P WriteVersion.cmake
if(NOT VERSION)
  execute_process(COMMAND git -C "${SOURCE_DIR}" describe --tags --exact-match HEAD
                  OUTPUT_VARIABLE VERSION OUTPUT_STRIP_TRAILING_WHITESPACE
                  ERROR_QUIET RESULT_VARIABLE tag_status)
  if(NOT tag_status EQUAL 0 OR NOT VERSION)
    execute_process(COMMAND git -C "${SOURCE_DIR}" rev-parse --short=12 HEAD
                    OUTPUT_VARIABLE VERSION OUTPUT_STRIP_TRAILING_WHITESPACE
                    ERROR_QUIET RESULT_VARIABLE commit_status)
    if(NOT commit_status EQUAL 0 OR NOT VERSION)
      set(VERSION "unknown")
    endif()
  endif()
endif()
set(content "// Written by cmake/WriteVersion.cmake at every build.\n#pragma once\n#define SKINPACK_VERSION_TEXT \"${VERSION}\"\n")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL content)
  file(WRITE "${OUTPUT}" "${content}")
endif()
