# Checks that every C++ source is laid out as .clang-format says:
#
#   cmake -DSOURCE_DIR=<source tree> -P CheckFormat.cmake
#
# The sources are those git tracks (every .cpp and .h outside build folders when the tree is no git
# checkout). Needs clang-format 14, the version scripts/install-deps.sh --test installs: another version
# lays out some constructs differently. Names each file that differs and fails.

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=<source tree> -P CheckFormat.cmake")
endif()

find_program(CLANG_FORMAT NAMES clang-format-14 clang-format REQUIRED)
execute_process(COMMAND ${CLANG_FORMAT} --version OUTPUT_VARIABLE version)
if(NOT version MATCHES "version 14\\.")
  message(FATAL_ERROR "${CLANG_FORMAT} is not clang-format 14: ${version}")
endif()

execute_process(COMMAND git -C ${SOURCE_DIR} ls-files -- "*.cpp" "*.h"
                OUTPUT_VARIABLE tracked RESULT_VARIABLE rc ERROR_QUIET)
if(rc EQUAL 0 AND tracked)
  string(REGEX REPLACE "\n$" "" tracked "${tracked}")
  string(REPLACE "\n" ";" files "${tracked}")
else()
  file(GLOB tops RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*)
  set(files "")
  foreach(top ${tops})
    if(IS_DIRECTORY ${SOURCE_DIR}/${top} AND NOT top MATCHES "^(build|\\.)")
      file(GLOB_RECURSE found RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${top}/*.cpp ${SOURCE_DIR}/${top}/*.h)
      list(APPEND files ${found})
    endif()
  endforeach()
endif()

execute_process(COMMAND ${CLANG_FORMAT} --dry-run --Werror ${files}
                WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE rc ERROR_VARIABLE out OUTPUT_QUIET)
list(LENGTH files count)
if(NOT rc EQUAL 0)
  string(REGEX MATCHALL "(^|\n)[^:\n]+\\.(cpp|h):[0-9]+:[0-9]+: error" hits "${out}")
  set(differing "")
  foreach(hit ${hits})
    string(REGEX REPLACE "^\n?([^:]+):.*" "\\1" file "${hit}")
    list(APPEND differing ${file})
  endforeach()
  list(REMOVE_DUPLICATES differing)
  if(NOT differing)
    message(FATAL_ERROR "clang-format failed:\n${out}")
  endif()
  list(LENGTH differing bad)
  list(JOIN differing "\n  " shown)
  message(FATAL_ERROR "${bad} of ${count} sources differ from .clang-format (clang-format -i <file> lays one "
                      "out):\n  ${shown}")
endif()
message("format: ${count} sources laid out as .clang-format says")
