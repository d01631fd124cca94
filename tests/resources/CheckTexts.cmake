# Checks the English built-in texts (strings, dialogs, menus under resources/) read as sentences:
#
#   cmake -DSOURCE_DIR=<source tree> -P CheckTexts.cmake
#
# - a sentence that ended (".", "?" or "!" after a letter or a closing bracket) and a space is
#   followed by a capital, not a lower-case word ("e.g.", "i.e.", "etc." and "vs." go on);
# - a question is a sentence of its own: no comma and a capitalised word before "you"
#   ("changed, Do you want ...").
#
# Prints every fault with its file and fails when there is one.

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../common/ReportFaults.cmake)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=<source tree> -P CheckTexts.cmake")
endif()

file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/resources/strings/*.xml
     ${SOURCE_DIR}/resources/dialogs/*.xml ${SOURCE_DIR}/resources/menus/*.xml)
set(faults "")
foreach(rel ${files})
  file(STRINGS ${SOURCE_DIR}/${rel} lines)
  foreach(line ${lines})
    string(REGEX REPLACE "(e\\.g|i\\.e|etc|vs)\\. " "\\1_ " plain "${line}")
    string(REGEX MATCH "[A-Za-z)][.?!] [a-z]+" lower "${plain}")
    if(lower)
      list(APPEND faults "${rel}: a sentence starts in lower case (${lower})")
    endif()
    string(REGEX MATCH ", [A-Z][a-z]* you[^A-Za-z]" spliced "${line}")
    if(spliced)
      list(APPEND faults "${rel}: a question run on after a comma (${spliced})")
    endif()
  endforeach()
endforeach()

report_faults(texts faults)
list(LENGTH files count)
message("texts: ${count} resource files checked, no fault")
