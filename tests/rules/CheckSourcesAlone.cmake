# Compiles each changed C++ source on its own (syntax only), with the flags of the unity batch that
# holds it: a source that uses a name only a header of an earlier source in its batch declares
# builds in the test command's unity batches, but not in a build of single sources (a developer's
# or a packager's). A changed header is checked through the source of its name beside it.
#
#   cmake -DSOURCE_DIR=<checkout> -DBUILD_DIR=<build folder> [-DBASE=<git revision>]
#         [-DSOURCES=<paths relative to the checkout>] -P CheckSourcesAlone.cmake
#
# The sources are those changed since BASE (default: the merge base with main, or HEAD~1 when
# that is HEAD itself, as on main), uncommitted changes included, or the list SOURCES. Sources the
# build compiles one by one (left out of the batches) are compiled alone by the build already.

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../common/ReportFaults.cmake)

set(commands_file ${BUILD_DIR}/compile_commands.json)
if(NOT EXISTS ${commands_file})
  message(FATAL_ERROR "${commands_file} is missing: build first")
endif()

if(NOT DEFINED SOURCES)
  find_program(GIT git REQUIRED)
  if(NOT BASE)
    execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} merge-base HEAD main OUTPUT_VARIABLE BASE
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} rev-parse HEAD OUTPUT_VARIABLE head
                    OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc ERROR_QUIET)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "${SOURCE_DIR} is not a git checkout: name the sources with -DSOURCES")
    endif()
    if(NOT BASE OR BASE STREQUAL head)
      set(BASE HEAD~1)
    endif()
  endif()
  execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} diff --name-only --diff-filter=d ${BASE} -- *.cpp *.h
                  OUTPUT_VARIABLE changed RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "git diff against ${BASE} failed: ${err}")
  endif()
  string(REPLACE "\n" ";" SOURCES "${changed}")
endif()

set(wanted "")
foreach(file ${SOURCES})
  string(REGEX REPLACE "\\.h$" ".cpp" file "${file}")
  if(EXISTS ${SOURCE_DIR}/${file})
    list(APPEND wanted ${SOURCE_DIR}/${file})
  endif()
endforeach()
list(REMOVE_DUPLICATES wanted)

# Which batch holds each wanted source, read from the batches' own files.
file(READ ${commands_file} commands)
string(JSON count LENGTH "${commands}")
math(EXPR last "${count} - 1")
set(faults "")
set(checked 0)
set(alone_in_build "")
foreach(index RANGE ${last})
  string(JSON file GET "${commands}" ${index} file)
  if(file IN_LIST wanted)
    list(APPEND alone_in_build ${file})
    continue()
  endif()
  if(NOT file MATCHES "/Unity/unity_[0-9]+_cxx\\.cxx$" OR NOT EXISTS ${file})
    continue()
  endif()
  file(STRINGS ${file} included REGEX "^#include \"")
  string(JSON command GET "${commands}" ${index} command)
  string(JSON directory GET "${commands}" ${index} directory)
  foreach(line ${included})
    string(REGEX REPLACE "^#include \"(.*)\"$" "\\1" source "${line}")
    if(NOT source IN_LIST wanted)
      continue()
    endif()
    list(REMOVE_ITEM wanted ${source})
    # The batch's command with the source in place of the batch, no object written.
    separate_arguments(args UNIX_COMMAND "${command}")
    list(FIND args "-o" at)
    if(at GREATER_EQUAL 0)
      math(EXPR object "${at} + 1")
      list(REMOVE_AT args ${at} ${object})
    endif()
    list(FIND args ${file} at)
    list(REMOVE_AT args ${at})
    list(INSERT args ${at} ${source})
    execute_process(COMMAND ${args} -fsyntax-only WORKING_DIRECTORY ${directory}
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    math(EXPR checked "${checked} + 1")
    if(NOT rc EQUAL 0)
      string(REGEX MATCH "[^\n]*error:[^\n]*" first_error "${err}")
      file(RELATIVE_PATH name ${SOURCE_DIR} ${source})
      list(APPEND faults "${name} does not compile on its own: ${first_error}")
    endif()
  endforeach()
endforeach()
list(REMOVE_ITEM wanted ${alone_in_build})
foreach(source ${wanted})
  file(RELATIVE_PATH name ${SOURCE_DIR} ${source})
  message("${name}: not compiled in ${BUILD_DIR}; not checked")
endforeach()
message("${checked} source(s) compiled on their own")
report_faults("sources alone" faults)
