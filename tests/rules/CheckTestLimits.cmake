# Every test ctest runs has a time limit of its own (a TIMEOUT property of a positive number of
# seconds): a hang then ends as a failure after that limit instead of holding a slot until the whole
# run is cut off. The one exception is the placeholder ctest lists for a test program that was not
# built (<program>_NOT_BUILT): it fails at once and runs nothing. A build folder where only some
# test programs were built is judged on those, and the check names the others.
#
#   cmake -DCTEST=<ctest> -DBUILD_DIR=<build tree> -P CheckTestLimits.cmake   (the tree's tests)
#   cmake -DJSON=<file> -P CheckTestLimits.cmake   (a saved `ctest --show-only=json-v1`)

cmake_minimum_required(VERSION 3.25)

if(DEFINED JSON)
  file(READ ${JSON} listing)
else()
  execute_process(COMMAND ${CTEST} --show-only=json-v1 WORKING_DIRECTORY ${BUILD_DIR}
                  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE code)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "ctest --show-only=json-v1 failed (${code}):\n${errors}")
  endif()
endif()

string(JSON count ERROR_VARIABLE bad LENGTH "${listing}" tests)
if(bad)
  message(FATAL_ERROR "not a ctest listing: ${bad}")
endif()
if(count EQUAL 0)
  message(FATAL_ERROR "the listing holds no tests")
endif()

# Every lookup in a JSON text parses all of it, which takes minutes over a listing of a thousand
# tests; so the tests are parsed once and cut apart in the layout CMake writes them (a test object
# two columns in, its members four, its properties' members eight), with the characters CMake's
# lists treat specially stood in for. The number of pieces must be the number of tests.
string(JSON tests GET "${listing}" tests)
string(REPLACE "\\" "<bs>" tests "${tests}")
string(REPLACE ";" "<semi>" tests "${tests}")
string(REPLACE "[" "<lb>" tests "${tests}")
string(REPLACE "]" "<rb>" tests "${tests}")
string(REPLACE "\n  },\n  {\n" ";" tests "${tests}")
list(LENGTH tests pieces)
if(NOT pieces EQUAL count)
  message(FATAL_ERROR "the listing of ${count} tests cut into ${pieces}: not the layout this check reads")
endif()

set(char_bs "\\")
set(char_semi "\;")
set(char_lb "[")
set(char_rb "]")
set(unlimited 0)
set(not_built "")
foreach(test IN LISTS tests)
  # The cut took the line ends before the first member and after the last: a placeholder's name,
  # with neither backtrace nor command before it, is its first member.
  string(PREPEND test "\n")
  string(APPEND test "\n")
  if(NOT test MATCHES "\n    \"name\" : \"([^\n]*)\",?\n")
    message(FATAL_ERROR "a test without a name in the listing:\n${test}")
  endif()
  set(name "${CMAKE_MATCH_1}")
  foreach(code bs semi lb rb)
    string(REPLACE "<${code}>" "${char_${code}}" name "${name}")
  endforeach()
  if(name MATCHES "^(.*)_NOT_BUILT$")
    list(APPEND not_built "${CMAKE_MATCH_1}")
    continue()
  endif()
  set(limit "")
  if(test MATCHES "\n        \"name\" : \"TIMEOUT\",\n        \"value\" : ([^\n]*)\n")
    set(limit "${CMAKE_MATCH_1}")
  endif()
  # A limit of 0 (or none) lets the test run for ever; only a positive number of seconds counts.
  if(NOT limit MATCHES "^[0-9]+(\\.[0-9]*)?$" OR limit EQUAL 0)
    # One line each, unwrapped, so a long test name stays whole.
    message(STATUS "no time limit: ${name}")
    math(EXPR unlimited "${unlimited} + 1")
  endif()
endforeach()

list(LENGTH not_built unbuilt)
math(EXPR judged "${count} - ${unlimited} - ${unbuilt}")
if(unbuilt GREATER 0)
  list(JOIN not_built ", " programs)
  message(STATUS "not built, so not judged: ${programs}")
endif()
if(unlimited GREATER 0)
  message(FATAL_ERROR "${unlimited} tests without a time limit: set their TIMEOUT property")
endif()
if(judged EQUAL 0)
  message(FATAL_ERROR "no test was judged: every test program of the listing is unbuilt")
endif()
message(STATUS "all ${judged} tests judged have a time limit")
