# Runs the resource id generator over small resource trees and fails unless it writes the names
# of a sound tree and its numbered copies, and refuses each kind of fault by name: among them an id
# written by number in each kind of resource file.
#
#   cmake -DIDGEN=<vorel_idgen> -DWORK=<scratch folder> -P IdGenTest.cmake

cmake_minimum_required(VERSION 3.25)
set(failures "")

# The sound tree: every id written by name.
set(sound_files
    "dialogs/IDD_ABOUTBOX.xml" "<dialog name=\"IDD_ABOUTBOX\" width=\"10\" height=\"10\" text=\"\">\n  <control name=\"IDC_ABOUT_VERSION\" class=\"static\"/>\n  <control name=\"IDOK\" class=\"button\" text=\"OK\"/>\n</dialog>\n"
    "dialogs/IDD_SECOND.xml" "<dialog name=\"IDD_SECOND\" width=\"10\" height=\"10\" text=\"\">\n  <control name=\"IDC_SECOND_VALUE\" class=\"edit\"/>\n</dialog>\n"
    "menus/IDR_MORE_SETTINGS.xml" "<menu name=\"IDR_MORE_SETTINGS\">\n  <popup text=\"More\">\n    <item command=\"ID_PROTECT_PASSWORD\" text=\"Password\"/>\n  </popup>\n</menu>\n"
    "cursors/cursors.xml" "<cursors>\n  <cursor name=\"IDC_CURSOR_ARROW\" shape=\"arrow\"/>\n</cursors>\n"
    "strings/a.xml" "<strings section=\"x\"><s name=\"IDS_DOCUMENT_PROTECTED\">Protected</s></strings>\n"
    "accelerators.xml" "<accelerators>\n  <key command=\"ID_PROTECT_PASSWORD\" key=\"Ctrl+P\"/>\n</accelerators>\n")
set(sound_ids "<command id=\"12814\" name=\"ID_PROTECT_PASSWORD\"/>
<string id=\"34135\" name=\"IDS_DOCUMENT_PROTECTED\"/>
<dialog id=\"100\" name=\"IDD_ABOUTBOX\"/>
<dialog id=\"101\" name=\"IDD_SECOND\"/>
<menu id=\"412\" name=\"IDR_MORE_SETTINGS\"/>
<cursor id=\"329\" name=\"IDC_CURSOR_ARROW\"/>
<control dialog=\"IDD_ABOUTBOX\" id=\"1206\" name=\"IDC_ABOUT_VERSION\"/>
<control dialog=\"IDD_SECOND\" id=\"1206\" name=\"IDC_SECOND_VALUE\"/>")

# check_case(<name> OK|FAIL <expected> <ids added to the sound ones> [<file> <text>]...)
# The files after the ids replace or add to the sound tree's. When OK, <expected> is
# "<output file>::<text>" (ResourceIds.h or a numbered copy); else a text of the error.
function(check_case name outcome expected ids)
  set(root ${WORK}/${name})
  file(REMOVE_RECURSE ${root})
  set(files ${sound_files} ${ARGN})
  list(LENGTH files count)
  math(EXPR last "${count} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET files ${i} path)
    list(GET files ${j} text)
    file(WRITE ${root}/src/${path} "${text}")
  endforeach()
  file(WRITE ${root}/src/ids/a.xml "<ids>\n${sound_ids}\n${ids}\n</ids>\n")
  execute_process(COMMAND ${IDGEN} ${root}/src ${root}/out/ResourceIds.h ${root}/out
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(outcome STREQUAL "OK")
    string(REPLACE "::" ";" parts "${expected}")
    list(GET parts 0 output)
    list(GET parts 1 text)
    if(NOT rc EQUAL 0 OR NOT EXISTS ${root}/out/${output})
      set(failures "${failures}\n${name}: refused or ${output} not written: ${err}" PARENT_SCOPE)
      return()
    endif()
    file(READ ${root}/out/${output} written)
    string(FIND "${written}" "${text}" at)
    if(at LESS 0)
      set(failures "${failures}\n${name}: \"${text}\" missing from ${output}:\n${written}" PARENT_SCOPE)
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

# The header of names.
check_case(command OK "ResourceIds.h::constexpr unsigned ID_PROTECT_PASSWORD = 12814;" "")
check_case(string OK "ResourceIds.h::constexpr unsigned IDS_DOCUMENT_PROTECTED = 34135;" "")
check_case(dialog OK "ResourceIds.h::constexpr unsigned IDD_ABOUTBOX = 100;" "")
check_case(menu OK "ResourceIds.h::constexpr unsigned IDR_MORE_SETTINGS = 412;" "")
check_case(control OK "ResourceIds.h::constexpr int IDC_ABOUT_VERSION = 1206;" "")
check_case(cursor OK "ResourceIds.h::constexpr unsigned IDC_CURSOR_ARROW = 329;" "")
check_case(one_id_two_names OK "ResourceIds.h::constexpr unsigned ID_ZOOM_1200 = 12814;"
           "<command id=\"12814\" name=\"ID_ZOOM_1200\"/>")
check_case(control_of_two_pages OK "ResourceIds.h::constexpr int IDC_SHARED = 1206;"
           "<control dialog=\"IDD_ABOUTBOX IDD_SECOND\" id=\"1206\" name=\"IDC_SHARED\"/>")
check_case(control_made_at_run_time OK "ResourceIds.h::constexpr int IDC_FONT_LIST = 1112;"
           "<control dialog=\"IDD_ABOUTBOX\" id=\"1112\" name=\"IDC_FONT_LIST\" runtime=\"yes\"/>")
check_case(label_without_id OK "ResourceIds.h::constexpr int IDC_ABOUT_TITLE = -1;"
           "<control dialog=\"IDD_ABOUTBOX\" id=\"-1\" name=\"IDC_ABOUT_TITLE\"/>"
           "dialogs/IDD_ABOUTBOX.xml" "<dialog name=\"IDD_ABOUTBOX\" width=\"10\" height=\"10\">\n  <control name=\"IDC_ABOUT_VERSION\"/>\n  <control name=\"IDC_ABOUT_TITLE\"/>\n</dialog>\n")
# The numbered copies: every name replaced by its number, the rest as written.
check_case(numbered_dialog OK "dialogs/100.xml::<dialog id=\"100\" width=\"10\" height=\"10\" text=\"\">\n  <control id=\"1206\" class=\"static\"/>\n  <control id=\"1\" class=\"button\" text=\"OK\"/>" "")
check_case(numbered_second_dialog OK "dialogs/101.xml::<control id=\"1206\" class=\"edit\"/>" "")
check_case(numbered_menu OK "menus/412.xml::<menu id=\"412\">\n  <popup text=\"More\">\n    <item id=\"12814\" text=\"Password\"/>" "")
check_case(numbered_strings OK "strings/a.xml::<strings section=\"x\"><s id=\"34135\">Protected</s></strings>" "")
check_case(numbered_accelerators OK "accelerators.xml::<key id=\"12814\" key=\"Ctrl+P\"/>" "")
check_case(numbered_cursors OK "cursors/cursors.xml::<cursor id=\"329\" shape=\"arrow\"/>" "")

# Faults in the ids files.
check_case(name_twice FAIL "ID_PROTECT_PASSWORD is already named" "<command id=\"12815\" name=\"ID_PROTECT_PASSWORD\"/>")
check_case(string_named_twice FAIL "string 34135 is already named IDS_DOCUMENT_PROTECTED"
           "<string id=\"34135\" name=\"IDS_SPLIT_FAILED\"/>")
check_case(dialog_without_template FAIL "dialog IDD_PROTECT (has no template dialogs/IDD_PROTECT.xml)"
           "<dialog id=\"563\" name=\"IDD_PROTECT\"/>")
check_case(menu_without_template FAIL "menu IDR_WATERMARK (has no template menus/IDR_WATERMARK.xml)"
           "<menu id=\"470\" name=\"IDR_WATERMARK\"/>")
check_case(string_without_text FAIL "string IDS_NONE (has no text in strings/)" "<string id=\"34136\" name=\"IDS_NONE\"/>")
check_case(cursor_without_picture FAIL "cursor IDC_CURSOR_NONE (is not in cursors/cursors.xml)"
           "<cursor id=\"330\" name=\"IDC_CURSOR_NONE\"/>")
check_case(bad_name FAIL "is not an upper-case identifier" "<command id=\"5\" name=\"id-save\"/>")
check_case(bad_id FAIL "the id must be a number" "<command id=\"70000\" name=\"ID_BIG\"/>")
check_case(control_not_in_its_dialog FAIL "dialog IDD_ABOUTBOX has no control 1207"
           "<control dialog=\"IDD_ABOUTBOX\" id=\"1207\" name=\"IDC_NONE\"/>")
check_case(control_in_one_page_only FAIL "dialog IDD_SECOND has no control 1207"
           "<control dialog=\"IDD_ABOUTBOX IDD_SECOND\" id=\"1207\" name=\"IDC_SHARED\"/>"
           "dialogs/IDD_ABOUTBOX.xml" "<dialog name=\"IDD_ABOUTBOX\" width=\"10\" height=\"10\">\n  <control name=\"IDC_ABOUT_VERSION\"/>\n  <control name=\"IDC_SHARED\"/>\n</dialog>\n")
check_case(control_without_dialog FAIL "control IDC_X names no dialog" "<control id=\"5\" name=\"IDC_X\"/>")
check_case(control_of_a_dialog_by_number FAIL "100 of IDC_X is not the name of a dialog"
           "<control dialog=\"100\" id=\"1206\" name=\"IDC_X\"/>")
check_case(control_made_at_run_time_in_no_dialog FAIL "IDD_NONE of IDC_FONT_LIST is not the name of a dialog"
           "<control dialog=\"IDD_NONE\" id=\"1112\" name=\"IDC_FONT_LIST\" runtime=\"yes\"/>")
check_case(unknown_kind FAIL "unknown element <widget>" "<widget id=\"5\" name=\"IDC_X\"/>")

# An id written by number in each kind of resource file.
check_case(dialog_by_number FAIL "dialogs/IDD_SECOND.xml:1: <dialog> is given the number 101" ""
           "dialogs/IDD_SECOND.xml" "<dialog id=\"101\" width=\"10\" height=\"10\">\n  <control name=\"IDC_SECOND_VALUE\"/>\n</dialog>\n")
check_case(control_by_number FAIL "dialogs/IDD_SECOND.xml:2: <control> is given the number 1206" ""
           "dialogs/IDD_SECOND.xml" "<dialog name=\"IDD_SECOND\" width=\"10\" height=\"10\">\n  <control id=\"1206\" class=\"edit\"/>\n</dialog>\n")
check_case(control_named_by_a_number FAIL "<control name=\"1206\"> is a number" ""
           "dialogs/IDD_SECOND.xml" "<dialog name=\"IDD_SECOND\" width=\"10\" height=\"10\">\n  <control name=\"1206\"/>\n</dialog>\n")
check_case(menu_by_number FAIL "menus/IDR_MORE_SETTINGS.xml:1: <menu> is given the number 412" ""
           "menus/IDR_MORE_SETTINGS.xml" "<menu id=\"412\"/>\n")
check_case(menu_item_by_number FAIL "menus/IDR_MORE_SETTINGS.xml:2: <item> is given the number 12814" ""
           "menus/IDR_MORE_SETTINGS.xml" "<menu name=\"IDR_MORE_SETTINGS\">\n  <item id=\"12814\" text=\"Password\"/>\n</menu>\n")
check_case(menu_item_command_a_number FAIL "<item command=\"12814\"> is a number" ""
           "menus/IDR_MORE_SETTINGS.xml" "<menu name=\"IDR_MORE_SETTINGS\">\n  <item command=\"12814\" text=\"Password\"/>\n</menu>\n")
check_case(text_by_number FAIL "strings/a.xml:1: <s> is given the number 34135" ""
           "strings/a.xml" "<strings><s id=\"34135\">Protected</s></strings>\n")
check_case(accelerator_by_number FAIL "accelerators.xml:2: <key> is given the number 12814" ""
           "accelerators.xml" "<accelerators>\n  <key id=\"12814\" key=\"Ctrl+P\"/>\n</accelerators>\n")
check_case(cursor_by_number FAIL "cursors/cursors.xml:2: <cursor> is given the number 329" ""
           "cursors/cursors.xml" "<cursors>\n  <cursor id=\"329\" shape=\"arrow\"/>\n</cursors>\n")
# Names that point at nothing or at the wrong thing.
check_case(unknown_control FAIL "IDC_NONE is not named as a control in resources/ids/" ""
           "dialogs/IDD_SECOND.xml" "<dialog name=\"IDD_SECOND\" width=\"10\" height=\"10\">\n  <control name=\"IDC_SECOND_VALUE\"/>\n  <control name=\"IDC_NONE\"/>\n</dialog>\n")
check_case(control_of_another_dialog FAIL "IDC_ABOUT_VERSION is not named as a control of IDD_SECOND" ""
           "dialogs/IDD_SECOND.xml" "<dialog name=\"IDD_SECOND\" width=\"10\" height=\"10\">\n  <control name=\"IDC_SECOND_VALUE\"/>\n  <control name=\"IDC_ABOUT_VERSION\"/>\n</dialog>\n")
check_case(command_named_as_a_text FAIL "IDS_DOCUMENT_PROTECTED is not named as a command or menu" ""
           "accelerators.xml" "<accelerators>\n  <key command=\"IDS_DOCUMENT_PROTECTED\" key=\"Ctrl+P\"/>\n</accelerators>\n")
check_case(unnamed_text FAIL "IDS_NEW is not named as a string" ""
           "strings/b.xml" "<strings><s name=\"IDS_NEW\">New</s></strings>\n")
check_case(text_given_twice FAIL "text IDS_DOCUMENT_PROTECTED is already given another text" ""
           "strings/b.xml" "<strings><s name=\"IDS_DOCUMENT_PROTECTED\">Locked</s></strings>\n")
check_case(template_in_another_file FAIL "the template of IDD_ABOUTBOX is in the file of IDD_COPY"
           "<dialog id=\"102\" name=\"IDD_COPY\"/>"
           "dialogs/IDD_COPY.xml" "<dialog name=\"IDD_ABOUTBOX\" width=\"10\" height=\"10\"/>\n")
check_case(template_file_named_by_number FAIL "dialogs/101.xml: the file is not named after a name" ""
           "dialogs/101.xml" "<dialog name=\"IDD_SECOND\" width=\"10\" height=\"10\"/>\n")
check_case(item_without_command FAIL "menus/IDR_MORE_SETTINGS.xml:2: <item> has no command" ""
           "menus/IDR_MORE_SETTINGS.xml" "<menu name=\"IDR_MORE_SETTINGS\">\n  <item text=\"Password\"/>\n</menu>\n")

if(failures)
  message(FATAL_ERROR "The id generator misjudged:${failures}")
endif()
