# Runs the id header generator over small resource trees and fails unless it writes the names of a
# sound tree and refuses each kind of fault by name.
#
#   cmake -DIDGEN=<vorel_idgen> -DWORK=<scratch folder> -P IdGenTest.cmake

cmake_minimum_required(VERSION 3.25)
set(failures "")

# case <name> <expected text: in the header when OK, else in the error> <ids file text>
function(check_case name outcome expected ids)
  set(root ${WORK}/${name})
  file(REMOVE_RECURSE ${root})
  file(WRITE ${root}/dialogs/100.xml "<dialog id=\"100\" width=\"10\" height=\"10\" text=\"\">\n  <control id=\"1206\" class=\"static\"/>\n</dialog>\n")
  file(WRITE ${root}/dialogs/101.xml "<dialog id=\"101\" width=\"10\" height=\"10\" text=\"\">\n  <control id=\"1206\" class=\"edit\"/>\n</dialog>\n")
  file(WRITE ${root}/menus/412.xml "<menu id=\"412\"/>\n")
  file(WRITE ${root}/cursors/cursors.xml "<cursors>\n  <cursor id=\"329\" shape=\"arrow\"/>\n</cursors>\n")
  file(WRITE ${root}/strings/a.xml "<strings section=\"x\"><s id=\"34135\">Protected</s></strings>\n")
  file(WRITE ${root}/ids/a.xml "<ids>\n${ids}\n</ids>\n")
  execute_process(COMMAND ${IDGEN} ${root} ${root}/out/ResourceIds.h
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(outcome STREQUAL "OK")
    if(NOT rc EQUAL 0 OR NOT EXISTS ${root}/out/ResourceIds.h)
      set(failures "${failures}\n${name}: refused: ${err}" PARENT_SCOPE)
      return()
    endif()
    file(READ ${root}/out/ResourceIds.h header)
    string(FIND "${header}" "${expected}" at)
    if(at LESS 0)
      set(failures "${failures}\n${name}: \"${expected}\" missing from:\n${header}" PARENT_SCOPE)
    endif()
  elseif(rc EQUAL 0)
    set(failures "${failures}\n${name}: the fault was accepted" PARENT_SCOPE)
  else()
    string(FIND "${err}" "${expected}" at)
    if(at LESS 0)
      set(failures "${failures}\n${name}: expected \"${expected}\" in: ${err}" PARENT_SCOPE)
    endif()
  endif()
endfunction()

set(sound "<command id=\"12814\" name=\"ID_PROTECT_PASSWORD\"/>\n<string id=\"34135\" name=\"IDS_DOCUMENT_PROTECTED\"/>\n<dialog id=\"100\" name=\"IDD_ABOUTBOX\"/>\n<menu id=\"412\" name=\"IDR_MORE_SETTINGS\"/>")
check_case(command OK "constexpr unsigned ID_PROTECT_PASSWORD = 12814;" "${sound}")
check_case(string OK "constexpr unsigned IDS_DOCUMENT_PROTECTED = 34135;" "${sound}")
check_case(dialog OK "constexpr unsigned IDD_ABOUTBOX = 100;" "${sound}")
check_case(menu OK "constexpr unsigned IDR_MORE_SETTINGS = 412;" "${sound}")
check_case(one_id_two_names OK "constexpr unsigned ID_ZOOM_1200 = 12814;"
           "${sound}\n<command id=\"12814\" name=\"ID_ZOOM_1200\"/>")
check_case(name_twice FAIL "ID_PROTECT_PASSWORD is already named"
           "${sound}\n<command id=\"12815\" name=\"ID_PROTECT_PASSWORD\"/>")
check_case(string_named_twice FAIL "string 34135 is already named IDS_DOCUMENT_PROTECTED"
           "${sound}\n<string id=\"34135\" name=\"IDS_SPLIT_FAILED\"/>")
check_case(dialog_without_template FAIL "dialog 563 has no template" "<dialog id=\"563\" name=\"IDD_PROTECT\"/>")
check_case(menu_without_template FAIL "menu 470 has no template" "<menu id=\"470\" name=\"IDR_WATERMARK\"/>")
check_case(string_without_text FAIL "string 34136 has no text" "<string id=\"34136\" name=\"IDS_NONE\"/>")
check_case(bad_name FAIL "is not an upper-case identifier" "<command id=\"5\" name=\"id-save\"/>")
check_case(bad_id FAIL "the id must be a number" "<command id=\"70000\" name=\"ID_BIG\"/>")
check_case(control OK "constexpr int IDC_ABOUT_VERSION = 1206;" "${sound}\n<control dialog=\"100\" id=\"1206\" name=\"IDC_ABOUT_VERSION\"/>")
check_case(control_of_two_pages OK "constexpr int IDC_SHARED = 1206;" "<control dialog=\"100 101\" id=\"1206\" name=\"IDC_SHARED\"/>")
check_case(control_not_in_its_dialog FAIL "dialog 100 has no control 1207 (IDC_NONE)"
           "<control dialog=\"100\" id=\"1207\" name=\"IDC_NONE\"/>")
check_case(control_in_one_page_only FAIL "dialog 102 has no control 1206"
           "<control dialog=\"100 102\" id=\"1206\" name=\"IDC_SHARED\"/>")
check_case(control_without_dialog FAIL "control IDC_X names no dialog" "<control id=\"5\" name=\"IDC_X\"/>")
check_case(cursor OK "constexpr unsigned IDC_CURSOR_ARROW = 329;" "<cursor id=\"329\" name=\"IDC_CURSOR_ARROW\"/>")
check_case(cursor_without_picture FAIL "cursor 330 is not in cursors/cursors.xml"
           "<cursor id=\"330\" name=\"IDC_CURSOR_NONE\"/>")
check_case(control_made_at_run_time OK "constexpr int IDC_FONT_LIST = 1112;"
           "<control dialog=\"100\" id=\"1112\" name=\"IDC_FONT_LIST\" runtime=\"yes\"/>")
check_case(control_made_at_run_time_in_no_dialog FAIL "dialog 103 of IDC_FONT_LIST has no template"
           "<control dialog=\"103\" id=\"1112\" name=\"IDC_FONT_LIST\" runtime=\"yes\"/>")
check_case(unknown_kind FAIL "unknown element <widget>" "<widget id=\"5\" name=\"IDC_X\"/>")

if(failures)
  message(FATAL_ERROR "The id generator misjudged:${failures}")
endif()
