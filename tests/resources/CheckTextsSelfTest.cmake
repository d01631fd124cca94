# Runs the text check over small scratch trees, each with one planted fault, and fails unless the
# check accepts the sound tree and names every fault.
#
#   cmake -DCHECK=<CheckTexts.cmake> -DWORK=<scratch folder> -P CheckTextsSelfTest.cmake

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../common/PlantedFaults.cmake)

set(failures "")

# check_case(<name> <expected text or OK> <file under resources/> <content>)
function(check_case name expected file content)
  set(root ${WORK}/${name})
  file(REMOVE_RECURSE ${root})
  file(WRITE ${root}/resources/strings/sound.xml
       "<strings><s name=\"IDS_A\">Saved (twice). Open it now? Yes, e.g. the copy. Do you want it?</s></strings>\n")
  file(WRITE ${root}/resources/${file} "${content}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${root} -P ${CHECK}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  judge_planted_case("${name}" "${expected}" "${rc}" "${out}${err}")
endfunction()

check_case(sound OK strings/more.xml "<strings><s name=\"IDS_B\">Zoom In</s></strings>")
check_case(lower_case_sentence "dialogs/IDD_X.xml: a sentence starts in lower case (). this)"
           dialogs/IDD_X.xml "<control text=\"You open the file (%s). this file may hold programs.\"/>")
check_case(lower_case_after_a_question "strings/more.xml: a sentence starts in lower case (y? then)"
           strings/more.xml "<strings><s name=\"IDS_B\">Ready? then go.</s></strings>")
check_case(question_after_a_comma "dialogs/IDD_X.xml: a question run on after a comma (, Do you )"
           dialogs/IDD_X.xml "<control text=\"It changed on local, Do you want to update it?\"/>")
check_case(menu_text "menus/IDR_X.xml: a sentence starts in lower case (p! now)"
           menus/IDR_X.xml "<item text=\"Stop! now\"/>")

if(failures)
  message(FATAL_ERROR "The text check misjudged:${failures}")
endif()
message("The text check judged every case right")
