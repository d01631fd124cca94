# Runs the layering check over small scratch trees, each with one kind of fault, and fails unless
# the check accepts the sound tree and names every planted fault.
#
#   cmake -DCHECK=<CheckLayers.cmake> -DWORK=<scratch folder> -P CheckLayersSelfTest.cmake

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../common/PlantedFaults.cmake)

set(failures "")

# A sound tree: two feature libraries of one layer, one using the other.
function(write_base root)
  file(REMOVE_RECURSE ${root})
  file(WRITE ${root}/CMakeLists.txt
       "set(VOREL_LAYERS\n  \"platform engine\"\n  \"app\"\n  \"docview\"\n  \"pagedesign print\")\n")
  file(WRITE ${root}/platform/CMakeLists.txt "vorel_library(platform PUBLIC Qt6::Widgets)\n")
  file(WRITE ${root}/platform/P.h "#pragma once\n#include <QString>\n")
  file(WRITE ${root}/engine/CMakeLists.txt "# engine\nvorel_library(engine\n  DEPENDS platform\n  PRIVATE mupdf::mupdf)\n")
  file(WRITE ${root}/engine/E.h "#pragma once\n#include \"platform/P.h\"\n")
  file(WRITE ${root}/engine/mupdf/MuPdf.h "#pragma once\n#include <mupdf/fitz.h>\n")
  file(WRITE ${root}/engine/mupdf/Mu.cpp "#include \"engine/mupdf/MuPdf.h\"\n#include \"engine/E.h\"\n")
  file(WRITE ${root}/engine/mupdf/viewer/MuView.cpp "#include <mupdf/fitz.h>\n#include \"engine/mupdf/MuPdf.h\"\n")
  file(WRITE ${root}/app/CMakeLists.txt "vorel_library(app DEPENDS engine platform)\n")
  file(WRITE ${root}/app/A.cpp "#include \"engine/E.h\"\n#include \"platform/P.h\"\n#include \"resources/ResourceIds.h\"\n")
  file(WRITE ${root}/docview/CMakeLists.txt "vorel_library(docview DEPENDS app)\n")
  file(WRITE ${root}/docview/Doc.h "#pragma once\n#include \"app/A.h\"\n#include \"engine/E.h\"\n")
  file(WRITE ${root}/pagedesign/CMakeLists.txt "vorel_library(pagedesign DEPENDS docview)\n")
  file(WRITE ${root}/pagedesign/Frame.h "#pragma once\n#include \"docview/Doc.h\"\n")
  file(WRITE ${root}/print/CMakeLists.txt "vorel_library(print DEPENDS pagedesign docview)\n")
  file(WRITE ${root}/print/Print.cpp "#include \"pagedesign/Frame.h\"\n#include \"platform/P.h\"\n")
  file(WRITE ${root}/tests/engine/MuTest.cpp "#include \"engine/mupdf/MuPdf.h\"\n#include \"tests/common/T.h\"\n")
  file(WRITE ${root}/program/Main.cpp "#include \"print/Print.h\"\n#include \"app/A.h\"\n")
endfunction()

# case <name> <expected text or OK> [<file> <content>]...
function(check_case name expected)
  set(root ${WORK}/${name})
  write_base(${root})
  set(args ${ARGN})
  while(args)
    list(POP_FRONT args file content)
    if(content STREQUAL "<removed>")
      file(REMOVE ${root}/${file})
    else()
      file(WRITE ${root}/${file} "${content}\n")
    endif()
  endwhile()
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${root} -P ${CHECK}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(out "${out}${err}")
  judge_planted_case("${name}" "${expected}" "${rc}" "${out}")
endfunction()

check_case(sound OK)
check_case(upward_include "app/Bad.cpp: includes docview/Doc.h, but app may use only: app engine platform"
           app/Bad.cpp "#include \"docview/Doc.h\"")
check_case(upward_include_in_header "engine/Bad.h: includes app/A.h"
           engine/Bad.h "#pragma once\n  #  include \"app/A.h\"")
check_case(upward_include_in_test "tests/app/ATest.cpp: includes docview/Doc.h"
           tests/app/ATest.cpp "#include \"docview/Doc.h\"")
check_case(undeclared_sibling "pagedesign/Bad.cpp: includes print/Print.h"
           pagedesign/Bad.cpp "#include \"print/Print.h\"")
check_case(library_includes_program "docview/Bad.cpp: includes program/Main.h"
           docview/Bad.cpp "#include \"program/Main.h\"")
check_case(program_includes_tests "program/Bad.cpp: the program includes test code"
           program/Bad.cpp "#include \"tests/common/T.h\"")
check_case(declared_upward "app/CMakeLists.txt: 'docview' is in a layer above 'app'"
           app/CMakeLists.txt "vorel_library(app DEPENDS docview engine platform)")
check_case(unknown_dependency "app/CMakeLists.txt: 'curl' is not a library"
           app/CMakeLists.txt "vorel_library(app DEPENDS curl engine)")
check_case(cycle "depends on itself"
           pagedesign/CMakeLists.txt "vorel_library(pagedesign DEPENDS print docview)")
check_case(mupdf_header_outside "docview/Bad.cpp: includes engine/mupdf/MuPdf.h"
           docview/Bad.cpp "#include \"engine/mupdf/MuPdf.h\"")
check_case(mupdf_outside_its_folder "engine/Bad.cpp: includes MuPDF outside engine/mupdf/"
           engine/Bad.cpp "#include <mupdf/fitz.h>")
check_case(no_declaration "print/CMakeLists.txt does not call vorel_library()"
           print/CMakeLists.txt "# nothing")
check_case(no_cmakelists "print/ has sources but no CMakeLists.txt"
           print/CMakeLists.txt "<removed>")

if(failures)
  message(FATAL_ERROR "The layering check misjudged:${failures}")
endif()
message("The layering check judged every case right")
