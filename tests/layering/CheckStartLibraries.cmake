# The libraries the dynamic loader maps when a program starts (`ldd`, the loader's own listing of
# every library reached through the programs' needs) hold none of those that modules load on first
# use: the transfers, the secret store, PDF rewriting, printing and the crypto library.
#   cmake -DPROGRAMS=<program;...> -P CheckStartLibraries.cmake
set(kept_out libcrypto libssl libcurl libsecret libqpdf libcups libQt6Network libQt6PrintSupport libcpp-httplib)
set(faults "")
foreach(program ${PROGRAMS})
  execute_process(COMMAND ldd ${program} OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
  if(failed OR NOT listing MATCHES "libQt6Core")
    string(APPEND faults "ldd could not list ${program}\n")
    continue()
  endif()
  foreach(library ${kept_out})
    if(listing MATCHES "[\t ]${library}[.-]")
      string(APPEND faults "${program} maps ${library} at start\n")
    endif()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "${faults}")
endif()
