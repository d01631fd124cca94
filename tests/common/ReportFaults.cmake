# The end of a check script: prints every fault of the list `faults_var` names, each after
# "<prefix>: ", and fails with "<count> <prefix> fault(s)" when there is one.
#
#   report_faults(<prefix> <faults variable name>)
function(report_faults prefix faults_var)
  if(${faults_var})
    list(LENGTH ${faults_var} count)
    foreach(text ${${faults_var}})
      message("${prefix}: ${text}")
    endforeach()
    message(FATAL_ERROR "${count} ${prefix} fault(s)")
  endif()
endfunction()
