# The verdict of one case of a check's self-test: a check run over a scratch tree with a planted
# fault must fail and name it; run over a sound tree ("OK") it must pass. A macro, so that the
# calling case function's PARENT_SCOPE is the self-test's: it appends to its `failures`.
#
#   judge_planted_case(<case name> <expected text or OK> <exit code> <output>)
macro(judge_planted_case case_name expected_text exit_code output)
  if("${expected_text}" STREQUAL "OK")
    if(NOT ${exit_code} EQUAL 0)
      set(failures "${failures}\n${case_name}: a sound tree was refused:\n${output}" PARENT_SCOPE)
    endif()
  elseif(${exit_code} EQUAL 0)
    set(failures "${failures}\n${case_name}: the fault passed unnoticed" PARENT_SCOPE)
  else()
    string(FIND "${output}" "${expected_text}" planted_at)
    if(planted_at LESS 0)
      set(failures "${failures}\n${case_name}: expected \"${expected_text}\" in:\n${output}" PARENT_SCOPE)
    endif()
  endif()
endmacro()
