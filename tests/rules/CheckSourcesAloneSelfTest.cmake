# Runs the single-source check over a small scratch tree whose unity batch holds a source that
# builds only after another source's include, and fails unless the check names it (chosen by name,
# through its header, and as a change git reports) and passes the sound ones.
#
#   cmake -DCHECK=<CheckSourcesAlone.cmake> -DCXX=<compiler> -DWORK=<scratch folder> -P CheckSourcesAloneSelfTest.cmake

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../common/PlantedFaults.cmake)

set(failures "")
file(REMOVE_RECURSE ${WORK})
set(tree ${WORK}/tree)
set(build ${WORK}/build)
file(WRITE ${tree}/Sound.cpp "#include <string>\nstd::string Sound() { return \"sound\"; }\n")
set(lacking_body "std::string Lacking() { return \"lacking\"; }\n")
file(WRITE ${tree}/Lacking.cpp "#include \"Lacking.h\"\n${lacking_body}")
file(WRITE ${tree}/Lacking.h "#pragma once\n")
file(WRITE ${tree}/Alone.cpp "${lacking_body}")
set(batch ${build}/CMakeFiles/lib.dir/Unity/unity_0_cxx.cxx)
file(WRITE ${batch} "/* generated */\n\n#include \"${tree}/Sound.cpp\"\n\n#include \"${tree}/Lacking.cpp\"\n\n")
file(WRITE ${build}/compile_commands.json "[
{\"directory\": \"${build}\", \"command\": \"${CXX} -I${tree} -std=c++20 -o lib.o -c ${batch}\", \"file\": \"${batch}\"},
{\"directory\": \"${build}\", \"command\": \"${CXX} -std=c++20 -o alone.o -c ${tree}/Alone.cpp\", \"file\": \"${tree}/Alone.cpp\"}
]\n")

# The batch builds: only a source on its own shows the missing include.
execute_process(COMMAND ${CXX} -I${tree} -std=c++20 -fsyntax-only ${batch} RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  set(failures "${failures}\nthe scratch batch does not build: ${err}")
endif()

# named_case <name> <expected text or OK> <sources>
function(named_case name expected sources)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -DBUILD_DIR=${build} "-DSOURCES=${sources}" -P ${CHECK}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  judge_planted_case("${name}" "${expected}" "${rc}" "${out}${err}")
endfunction()
named_case(sound OK "Sound.cpp")
named_case(lacking_an_include "Lacking.cpp does not compile on its own" "Sound.cpp;Lacking.cpp")
named_case(through_its_header "Lacking.cpp does not compile on its own" "Lacking.h")
# A source the build compiles one by one is left to the build.
named_case(compiled_alone_by_the_build OK "Alone.cpp")

# The sources chosen by git: the change that dropped the include, not yet committed.
find_program(GIT git REQUIRED)
set(git ${GIT} -C ${tree} -c user.name=check -c user.email=check@localhost)
file(WRITE ${tree}/Lacking.cpp "#include <string>\n${lacking_body}")
execute_process(COMMAND ${git} init -q -b main COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${git} add Sound.cpp Lacking.cpp Lacking.h COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${git} commit -q -m base COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -DBUILD_DIR=${build} -DBASE=HEAD -P ${CHECK}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
judge_planted_case(unchanged_since_the_base OK "${rc}" "${out}${err}")
file(WRITE ${tree}/Lacking.cpp "#include \"Lacking.h\"\n${lacking_body}")
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -DBUILD_DIR=${build} -DBASE=HEAD -P ${CHECK}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
judge_planted_case(changed_since_the_base "Lacking.cpp does not compile on its own" "${rc}" "${out}${err}")

if(failures)
  message(FATAL_ERROR "the single-source check missed:${failures}")
endif()
