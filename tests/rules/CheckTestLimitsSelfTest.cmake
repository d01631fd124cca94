# Runs the time-limit check over listings in ctest's form and over a small configured tree, each
# with one planted fault, and fails unless the check accepts the sound ones and names every fault.
#
#   cmake -DCHECK=<CheckTestLimits.cmake> -DCTEST=<ctest> -DWORK=<scratch folder> -P CheckTestLimitsSelfTest.cmake

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../common/PlantedFaults.cmake)

set(failures "")
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

# One test of a listing as `ctest --show-only=json-v1` writes it, with the given properties.
function(listed_test out name properties)
  set(${out} "{\"command\": [\"/bin/true\"], \"name\": \"${name}\", ${properties}}" PARENT_SCOPE)
endfunction()
set(environment "{\"name\": \"ENVIRONMENT\", \"value\": [\"QT_QPA_PLATFORM=offscreen\"]}")
listed_test(limited "Suite.Limited" "\"properties\": [${environment}, {\"name\": \"TIMEOUT\", \"value\": 1800.0}]")
listed_test(script "drive_open" "\"properties\": [{\"name\": \"TIMEOUT\", \"value\": 240}]")

# listing_case <name> <expected text or OK> <the listing's tests, comma-separated JSON>
function(listing_case name expected tests)
  set(json ${WORK}/${name}.json)
  file(WRITE ${json} "{\"kind\": \"ctestInfo\", \"version\": {\"major\": 1, \"minor\": 0}, \"tests\": [${tests}]}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DJSON=${json} -P ${CHECK}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  judge_planted_case("${name}" "${expected}" "${rc}" "${out}${err}")
endfunction()

listed_test(no_timeout "Suite.NoLimit" "\"properties\": [${environment}]")
listed_test(no_properties "house_rules" "\"properties\": []")
listed_test(no_properties_member "layering_includes" "\"backtrace\": 1")
listed_test(zero "Suite.ZeroLimit" "\"properties\": [{\"name\": \"TIMEOUT\", \"value\": 0.0}]")
listed_test(not_built "test_pages_NOT_BUILT" "\"backtrace\": 2")
# A placeholder as ctest lists it for a program of a test include file that was not built: no
# backtrace and no command, so its name is its first member.
set(bare_not_built "{\"name\": \"test_batch_NOT_BUILT\", \"properties\": [{\"name\": \"WORKING_DIRECTORY\", \"value\": \"/b\"}]}")

listing_case(sound OK "${limited}, ${script}")
listing_case(placeholder_of_a_program_not_built OK "${limited}, ${not_built}")
listing_case(placeholder_named_first_between_tests OK "${limited}, ${bare_not_built}, ${script}")
listing_case(a_fault_after_a_placeholder "no time limit: Suite.NoLimit" "${limited}, ${bare_not_built}, ${no_timeout}")
listing_case(only_placeholders "no test was judged" "${not_built}, ${bare_not_built}")
listing_case(a_test_without_a_timeout "no time limit: Suite.NoLimit"
             "${limited}, ${no_timeout}, ${script}")
listing_case(a_test_without_properties "no time limit: house_rules" "${limited}, ${no_properties}")
listing_case(a_test_without_a_properties_member "no time limit: layering_includes" "${no_properties_member}, ${script}")
listing_case(a_limit_of_zero "no time limit: Suite.ZeroLimit" "${limited}, ${zero}")
listing_case(no_tests "the listing holds no tests" "")
file(WRITE ${WORK}/garbage.json "Test project /nowhere\n")
execute_process(COMMAND ${CMAKE_COMMAND} -DJSON=${WORK}/garbage.json -P ${CHECK}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
judge_planted_case(not_a_listing "not a ctest listing" "${rc}" "${out}${err}")

# tree_case <name> <expected text or OK> <limit of the second test, or NONE>: a configured tree of
# two tests and, between them, a test include file that lists a case of a built program and the
# placeholder of one not built, as the test discovery does; read through ctest itself, which must
# name the program not built.
function(tree_case name expected second_limit)
  set(source ${WORK}/${name}-source)
  set(build ${WORK}/${name}-build)
  set(limit "")
  if(NOT second_limit STREQUAL "NONE")
    set(limit "set_tests_properties(second PROPERTIES TIMEOUT ${second_limit})")
  endif()
  file(WRITE ${source}/CMakeLists.txt "cmake_minimum_required(VERSION 3.25)
project(limits NONE)
enable_testing()
add_test(NAME first COMMAND ${CMAKE_COMMAND} -E true)
set_tests_properties(first PROPERTIES TIMEOUT 60 ENVIRONMENT A=1)
file(WRITE \${CMAKE_BINARY_DIR}/discovered.cmake \"add_test(Suite.Case ${CMAKE_COMMAND} -E true)
set_tests_properties(Suite.Case PROPERTIES TIMEOUT 60)
add_test(test_unbuilt_NOT_BUILT test_unbuilt_NOT_BUILT)
\")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES \${CMAKE_BINARY_DIR}/discovered.cmake)
add_test(NAME second COMMAND ${CMAKE_COMMAND} -E true)
${limit}
")
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${source} -B ${build} RESULT_VARIABLE configured OUTPUT_QUIET
                  ERROR_VARIABLE configure_err)
  if(NOT configured EQUAL 0)
    set(failures "${failures}\n${name}: the scratch tree does not configure:\n${configure_err}" PARENT_SCOPE)
    return()
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -DCTEST=${CTEST} -DBUILD_DIR=${build} -P ${CHECK}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  judge_planted_case("${name}" "${expected}" "${rc}" "${out}${err}")
  string(FIND "${out}${err}" "not built, so not judged: test_unbuilt" named)
  if(named LESS 0)
    set(failures "${failures}\n${name}: the program not built is not named:\n${out}${err}" PARENT_SCOPE)
  endif()
endfunction()

tree_case(tree_with_every_limit OK 30)
tree_case(tree_with_a_test_without_a_limit "no time limit: second" NONE)

if(failures)
  message(FATAL_ERROR "The time-limit check misjudged:${failures}")
endif()
message("The time-limit check judged every case right")
