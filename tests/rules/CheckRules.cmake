# Checks the house rules that the compiler cannot see, over every C++ source and test:
#
#   cmake -DSOURCE_DIR=<source tree> -P CheckRules.cmake
#
# - an id is named by its generated name (resources/ids/*.xml, the one place its number is
#   written), never by a number: not in the dialog calls (GetDlgItem, GetDlgItemText,
#   CheckDlgButton, OnControlNotify ...), not in a text lookup (LoadLangString, LoadResString,
#   FindResString, ControlText, PrintText), not as a dialog's or menu's template (CDialogEx, SetMenuId,
#   LoadMenu, Create), not as the placeholder, area or template place a dialog hands on
#   (PlaceOverPlaceholder, SetPaintedAreas, InitTemplates), not held by a name that says it holds
#   ids or texts (`id`, `ids`, `text`, `..._id`, `...Id`, `...Ids`, `...Text`) when it is compared
#   with, given or initialised by a number, looped over a list of numbers or returns one, not
#   beside a control's or dialog's name in a call or braces (product code), and not through a
#   constant of its own that a number initialises (an `IDD`, `ID..._` name or a `k...` constant
#   handed to one of those calls, or a `k...` table of numbers whose entries reach one); the dialog and text machinery's own tests
#   (tests/platform/, tests/app/LanguageTest.cpp, tests/ui/controls/ControlClassesTest.cpp) build
#   their templates, controls and texts at run time and keep numbers. The resource files (templates, menus, texts, accelerators, cursors) are
#   checked the same way by the resource generator in every build: an id written there by number
#   stops the build (tests/resources/IdGenTest.cmake plants each kind);
# - fz_try only in engine/mupdf/, where every MuPDF call is wrapped;
# - the application object is reached through its accessors in app/ (GetVorelApp, GetAppServices,
#   GetAppHub), never by casting AfxGetApp(), qApp or QCoreApplication::instance() to one of its
#   classes, and no other pointer is cast to them;
# - no MuPDF throw (fz_throw, fz_rethrow) inside a C++ catch block: its longjmp would skip the
#   destructors of the exception and of everything the try block unwound to;
# - what a message box, an error prompt or a file dialog shows, and an error reason handed on to be
#   shown (assigned to an error or reason, or given to a failure), comes from the language files,
#   never from an English literal of two or more words in code. The engine and the platform layer
#   sit below the language files and give English reasons that the layers above translate; the
#   resource generators, tests and benchmarks are not shown to users.
# - an engine object is held, not given back by hand: no MuPDF drop (fz_drop_..., pdf_drop_...)
#   outside its holder engine/mupdf/MuOwned.h, and no ->Release(), PDSDK_Release... or
#   PDSDK_Destroy... outside engine/ (whose objects give back their own parts) and its holders in
#   engine/EngineHandles.h; tests and benchmarks aside. A line that must do it by hand (a drop in
#   MuPDF's fz_always, a container that owns what it holds) says so: "// by hand: <why>".
# - a font of the interface names its family through app/InterfaceFonts.h (InterfaceFont and the
#   helpers made on it), never a family written into a QFont or its setFamily: the toolkit answers
#   a family that is not installed with fontconfig's choice, not the interface's; tests and
#   benchmarks aside.
# - the engine writes the text of a number through engine/PdfNumber.h: under engine/, no line holds
#   a floating-point printf conversion (a % that no other % escapes, then flags other than the
#   blank, a width, a precision and a length, then e, f, g or a in either case), and no floating
#   format ('e', 'f', 'g' in either case) is handed to QString::number or QString::arg. Those write
#   exponents, "nan" and "inf", which PDF syntax has not.
# - a header that declares a Q_OBJECT class has a source of its name beside it, which includes
#   "moc_<name>.cpp": the class's meta-object code is compiled with that source, not in a file of
#   its own that parses the toolkit's headers again.
#
# Prints every fault with its file and fails when there is one.

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../common/ReportFaults.cmake)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=<source tree> -P CheckRules.cmake")
endif()

set(faults "")
# One fault with the source line that holds it; a list item cannot hold the line's ';'.
macro(fault text line)
  string(STRIP "${line}" shown)
  string(REPLACE ";" "," shown "${shown}")
  list(APPEND faults "${text}: ${shown}")
endmacro()

# The sources: every .cpp and .h of the tree, build folders and hidden folders aside.
file(GLOB tops RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*)
set(files "")
foreach(top ${tops})
  if(IS_DIRECTORY ${SOURCE_DIR}/${top} AND NOT top MATCHES "^(build|\\.)")
    file(GLOB_RECURSE found RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${top}/*.cpp ${SOURCE_DIR}/${top}/*.h)
    list(APPEND files ${found})
  endif()
endforeach()

set(dialog_calls "(GetDlgItem|GetDlgItemAs<[^>]*>|SetDlgItemText|GetDlgItemText|CheckDlgButton|IsDlgButtonChecked|OnControlNotify|SetDefID)")
set(message_calls "(AfxMessageBox|MessageBox|QMessageBox::[a-z]+|ShowError|AskOpenFileName|AskSaveFileName|QFileDialog::get[A-Za-z]+)")
set(worded_literal "\"[^\"\n]*[A-Za-z][a-z]* [A-Za-z][a-z]+[^\"\n]*\"")
set(error_reason "([A-Za-z_.>*-]*([eE]rror|[rR]eason)[ \t]*=|[^A-Za-z0-9_]([fF]ail|Finish)[ \t]*\\()[^;=]*${worded_literal}")
set(text_calls "(LoadLangString|LoadResString|FindResString|ControlText|PrintText)")
set(template_calls "(CDialogEx|CDialog|LoadMenu|SetMenuId)")
set(id_calls "(${dialog_calls}|${text_calls}|${template_calls})")
# A number as ids are written (three digits or more) and a name that says it holds ids or texts.
set(id_number "[0-9][0-9][0-9]+u?([^0-9.A-Za-z_]|$)")
set(id_name "(([A-Za-z0-9_]*[a-z0-9_])?(Id|ID|Ids|IDs|Text)|id|ids|text|[A-Za-z0-9_]*_ids?)")
# A QFont made with a family written out, or given one: QFont f("X"), QFont(QStringLiteral("X")),
# font.setFamily(QStringLiteral("X")), font.setFamilies({QStringLiteral("X")}).
set(literal_string "[ \t]*(QStringLiteral|QLatin1String|QString)?[ \t]*\\(?[ \t]*\"")
set(literal_family "(^|[^A-Za-z0-9_])QFont[ \t]*([A-Za-z_][A-Za-z0-9_]*)?[ \t]*[({]${literal_string}|setFamil(y|ies)[ \t]*\\([ \t]*({[ \t]*)?${literal_string}")
set(app_object "(AfxGetApp\\(\\)|qApp|(QCoreApplication|QGuiApplication|QApplication)::instance\\(\\))")

# The catch blocks of one file's text that hold a MuPDF throw, as "catch (...)" heads.
function(throws_in_catch text out)
  # Comments, strings and character literals may hold braces; they go first.
  string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" " " text "${text}")
  string(REGEX REPLACE "//[^\n]*" " " text "${text}")
  string(REGEX REPLACE "\"([^\"\\\\\n]|\\\\.)*\"" "\"\"" text "${text}")
  string(REGEX REPLACE "'([^'\\\\\n]|\\\\.)+'" "' '" text "${text}")
  string(REGEX MATCHALL "[^A-Za-z0-9_]catch[ \t\n]*\\([^)]*\\)[ \t\n]*{|fz_rethrow|fz_throw|[{}]" tokens "${text}")
  set(open "") # one entry per open brace: the catch head it starts, or "-"
  set(found "")
  foreach(token ${tokens})
    if(token STREQUAL "{")
      list(APPEND open "-")
    elseif(token STREQUAL "}")
      if(open)
        list(POP_BACK open)
      endif()
    elseif(token MATCHES "^fz_")
      foreach(entry ${open})
        if(NOT entry STREQUAL "-")
          list(APPEND found "${token} inside ${entry}")
          break()
        endif()
      endforeach()
    else()
      string(REGEX REPLACE "^[^c]*(catch[^{]*[^ \t\n{])[ \t\n]*{$" "\\1" head "${token}")
      string(REGEX REPLACE "[ \t\n]+" " " head "${head}")
      list(APPEND open "${head}")
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# A drop or release by hand, and the comment that says why one must be.
set(mupdf_drop "(^|[^A-Za-z0-9_])(fz|pdf)_drop_[a-z_]+[ \t]*\\(")
set(engine_release "->[ \t]*Release[ \t]*\\([ \t]*\\)|(^|[^A-Za-z0-9_])PDSDK_(Release|Destroy)[A-Za-z]*[ \t]*\\(")
set(by_hand "//[ \t]*by hand:[ \t]*[^ \t]")
set(owned_scope "^(tests|bench)/")
# Every line of the current file that matches the regex in the variable `pattern_var`.
macro(fault_where pattern_var text)
  file(STRINGS ${path} lines REGEX "${${pattern_var}}")
  foreach(line ${lines})
    fault("${rel}: ${text}" "${line}")
  endforeach()
endmacro()

# Every line of the current file that matches the regex in the variable `pattern_var` without
# saying why it must be done by hand. (A macro's arguments are pasted as text, which would undo
# the regex's escapes: the pattern comes by name.)
macro(fault_unless_by_hand pattern_var text)
  file(STRINGS ${path} lines REGEX "${${pattern_var}}")
  foreach(line ${lines})
    if(NOT line MATCHES "${by_hand}")
      fault("${rel}: ${text}" "${line}")
    endif()
  endforeach()
endmacro()
# The machinery's own tests, which build templates and texts with numbers at run time.
set(numbered_machinery "^tests/platform/|^tests/app/LanguageTest\\.cpp$|^tests/ui/controls/ControlClassesTest\\.cpp$")

# The `k...` names the matches given after `out` start with.
function(k_names out)
  set(names "")
  foreach(item ${ARGN})
    string(REGEX REPLACE "^[^k]*(k[A-Za-z0-9_]+).*$" "\\1" name "${item}")
    list(APPEND names ${name})
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

# Constants that a number initialises, tree-wide: handing one to an id call names an id by number.
set(numbered_constants "")
foreach(rel ${files})
  file(STRINGS ${SOURCE_DIR}/${rel} lines REGEX "(^|[^A-Za-z0-9_])k[A-Z][A-Za-z0-9_]*[ \t]*=[ \t]*[0-9]+u?[ \t]*[,;}]")
  foreach(line ${lines})
    string(REGEX MATCHALL "(^|[^A-Za-z0-9_])k[A-Z][A-Za-z0-9_]*[ \t]*=[ \t]*[0-9]+u?[ \t]*[,;}]" found "${line}")
    k_names(names ${found})
    list(APPEND numbered_constants ${names})
  endforeach()
endforeach()
list(REMOVE_DUPLICATES numbered_constants)

# Tables that numbers of an id's size fill (`kSpins[] = {1179, ...}`, `kRotations[][2] = {{1308, 0},
# ...}`), looked for in the file that uses them (tables are kept beside their dialog, and names
# like kButtons recur): an id call handed one of their entries, or a loop over one that hands its
# entries to an id call, names ids by number.
set(table_head "(^|[^A-Za-z0-9_])k[A-Z][A-Za-z0-9_]*(\\[[^]]*\\])*[ \t]*=?[ \t\n]*{[ \t\n]*{?[ \t\n]*[0-9][0-9][0-9]+u?[ \t\n]*[,}]")
set(place_calls "(PlaceOverPlaceholder|SetPaintedAreas|InitTemplates)")

foreach(rel ${files})
  set(path ${SOURCE_DIR}/${rel})

  if(NOT rel MATCHES "${owned_scope}" AND NOT rel STREQUAL "engine/mupdf/MuOwned.h")
    fault_unless_by_hand(mupdf_drop "a MuPDF object dropped by hand, not through mu::Owned")
  endif()
  if(NOT rel MATCHES "${owned_scope}" AND NOT rel MATCHES "^engine/")
    fault_unless_by_hand(engine_release "an engine object given back by hand, not through its holder")
  endif()

  if(NOT rel MATCHES "${numbered_machinery}")
    set(pattern "${dialog_calls}[ \t]*\\([ \t]*[0-9]")
    fault_where(pattern "a dialog control by number, not by its generated id name")

    set(pattern "(^|[^A-Za-z0-9_])${text_calls}[ \t]*\\([ \t]*(\"[^\"]*\"[ \t]*,[ \t]*)?[0-9]")
    fault_where(pattern "a text by number, not by its generated id name")
    # A number anywhere in the lookup's argument (a choice between two texts, an offset) is one too.
    set(pattern "(^|[^A-Za-z0-9_])${text_calls}[ \t]*\\([^;()]*[^A-Za-z0-9_.\"][0-9][0-9][0-9]+[ \t]*[:)]")
    fault_where(pattern "a text by number, not by its generated id name")

    set(pattern "(^|[^A-Za-z0-9_])${template_calls}[ \t]*\\([ \t]*[0-9]")
    fault_where(pattern "a template by number, not by its generated id name")

    # A dialog template handed to Create (0, a page's own template, and a factory's
    # Type::Create(<count>) are none).
    set(pattern "(^|[^A-Za-z0-9_:])Create[ \t]*\\([ \t]*${id_number}")
    fault_where(pattern "a template by number, not by its generated id name")

    set(pattern "(^|[^A-Za-z0-9_])(PlaceOverPlaceholder|SetPaintedAreas|InitTemplates)[ \t]*\\([^;]*[^A-Za-z0-9_.]${id_number}")
    fault_where(pattern "a placeholder or painted area by number, not by its generated id name")

    # A name that holds ids or texts, given numbers: compared, assigned, initialised, looped over
    # or returned.
    set(pattern "(^|[^A-Za-z0-9_])${id_name}[ \t]*(==|!=|=)[ \t]*${id_number}")
    fault_where(pattern "an id name holding a number, not a generated id name")
    set(pattern "(^|[^A-Za-z0-9_])${id_name}(\\[[^]]*\\])?[ \t]*=?[ \t]*{[ \t]*{?[ \t]*${id_number}")
    fault_where(pattern "an id name holding a number, not a generated id name")
    set(pattern "for[ \t]*\\([^:;]*[^A-Za-z0-9_]${id_name}[ \t]*:[ \t]*{[ \t]*${id_number}")
    fault_where(pattern "an id name holding a number, not a generated id name")
    set(pattern "(^|[^A-Za-z0-9_])${id_name}[ \t]*\\([^)]*\\)[^{;]*{[ \t]*return[ \t]*{[ \t]*${id_number}")
    fault_where(pattern "an id name holding a number, not a generated id name")

    set(pattern "(^|[^A-Za-z0-9_])(IDD|ID[A-Z]*_[A-Z0-9_]+)[ \t]*=[ \t]*[0-9]")
    fault_where(pattern "an id given its number in code, not named in resources/ids/")

    # A number handed on beside a control's or dialog's generated name (a control and the
    # placeholder it goes over); tests pin names to their numbers on purpose.
    if(NOT rel MATCHES "^(tests|bench)/")
      set(pattern "[({,][ \t]*(ID[CD]_[A-Z0-9_]+[ \t]*,[ \t]*[0-9][0-9][0-9]+u?|[0-9][0-9][0-9]+u?[ \t]*,[ \t]*ID[CD]_[A-Z0-9_]+)[ \t]*[,)}]")
      fault_where(pattern "an id by number beside a generated id name, not by its own name")
    endif()

    file(READ ${path} text)
    string(REGEX MATCHALL "${table_head}" found "${text}")
    k_names(numbered_tables ${found})
    set(pattern "(^|[^A-Za-z0-9_])${id_calls}[ \t]*\\([ \t]*(\"[^\"]*\"[ \t]*,[ \t]*)?k[A-Z][A-Za-z0-9_]*[ \t]*[,)[]")
    file(STRINGS ${path} lines REGEX "${pattern}")
    foreach(line ${lines})
      string(REGEX MATCHALL "${id_calls}[ \t]*\\([ \t]*(\"[^\"]*\"[ \t]*,[ \t]*)?k[A-Z][A-Za-z0-9_]*[ \t]*[,)[]" calls "${line}")
      foreach(call ${calls})
        string(REGEX REPLACE "^.*(k[A-Z][A-Za-z0-9_]*)[ \t]*[,)[]$" "\\1" name "${call}")
        if(name IN_LIST numbered_constants OR (call MATCHES "\\[$" AND name IN_LIST numbered_tables))
          fault("${rel}: an id by a hand-numbered constant (${name}), not by its generated id name" "${line}")
        endif()
      endforeach()
    endforeach()

    # A loop over a numbered table whose entry is an id: its variable is named as one, or is handed
    # (or a field of it is) to an id call.
    string(REGEX MATCHALL "for[ \t]*\\([^:;)]*[^A-Za-z0-9_][A-Za-z_][A-Za-z0-9_]*[ \t]*:[ \t]*k[A-Z][A-Za-z0-9_]*[ \t]*\\)" loops "${text}")
    foreach(loop ${loops})
      string(REGEX REPLACE "^.*[^A-Za-z0-9_]([A-Za-z_][A-Za-z0-9_]*)[ \t]*:[ \t]*(k[A-Z][A-Za-z0-9_]*)[ \t]*\\)$" "\\1;\\2" parts "${loop}")
      list(GET parts 0 entry)
      list(GET parts 1 table)
      if(NOT table IN_LIST numbered_tables)
        continue()
      endif()
      if(entry MATCHES "^${id_name}$"
         OR text MATCHES "(${id_calls}|${place_calls})[ \t]*\\(([^;]*[^A-Za-z0-9_.])?${entry}[ \t]*([[.]|[,)])")
        fault("${rel}: an id by a hand-numbered table (${table}), not by its generated id name" "${loop}")
      endif()
    endforeach()
  endif()

  if(NOT rel MATCHES "^(app/InterfaceFonts\\.h|tests/|bench/)")
    set(pattern "${literal_family}")
    fault_where(pattern "a font family named in code, not through app/InterfaceFonts.h")
  endif()

  if(rel MATCHES "^engine/")
    set(pattern "(^|[^%])(%%)*%[-+#0]*[0-9*]*(\\.[0-9*]*)?(hh|h|ll|l|L|j|z|t)?[eEfFgGaA]")
    fault_where(pattern "a number formatted for PDF syntax with a floating conversion, not through engine/PdfNumber.h")
    set(pattern "(QString::number|\\.arg)[ \t]*\\([^;]*'[eEfFgG]'")
    fault_where(pattern "a number formatted for PDF syntax with a floating format, not through engine/PdfNumber.h")
  endif()

  if(NOT rel MATCHES "^engine/mupdf/")
    set(pattern "(^|[^A-Za-z0-9_])fz_try[ \t]*\\(")
    fault_where(pattern "fz_try outside engine/mupdf/")
  endif()

  if(NOT rel MATCHES "^app/")
    set(pattern "_cast<[^>]*>[ \t]*\\([ \t]*${app_object}[ \t]*\\)|_cast<[ \t]*(const[ \t]+)?C(VorelPDFApp|AppServices|WinApp)[ \t]*\\*[ \t]*>")
    file(STRINGS ${path} lines REGEX "${pattern}")
    foreach(line ${lines})
      # Asking whether a GUI application runs (for the clipboard, screens) is no downcast of ours.
      if(line MATCHES "qobject_cast<[ \t]*Q(Gui)?Application[ \t]*\\*[ \t]*>[ \t]*\\([ \t]*${app_object}[ \t]*\\)"
         AND NOT line MATCHES "_cast<[ \t]*(const[ \t]+)?C(VorelPDFApp|AppServices|WinApp)")
        continue()
      endif()
      fault("${rel}: the application object cast instead of reached through its accessor in app/" "${line}")
    endforeach()
  endif()

  file(READ ${path} text)
  if(rel MATCHES "\\.h$" AND text MATCHES "(^|\n)[ \t]*Q_OBJECT[ \t]*(\n|$)")
    string(REGEX REPLACE "\\.h$" ".cpp" source "${rel}")
    get_filename_component(name "${rel}" NAME_WE)
    if(NOT EXISTS ${SOURCE_DIR}/${source})
      list(APPEND faults "${rel}: a Q_OBJECT class without a source of its name beside it for its meta-object code")
    else()
      file(READ ${SOURCE_DIR}/${source} beside)
      if(NOT beside MATCHES "(^|\n)#include[ \t]*\"moc_${name}\\.cpp\"")
        list(APPEND faults "${source}: the meta-object code of ${rel} is not included (#include \"moc_${name}.cpp\")")
      endif()
    endif()
  endif()
  if(NOT rel MATCHES "^(engine|platform|resources|tests|bench)/")
    string(REGEX MATCHALL "${message_calls}[ \t]*\\([^;]*" calls "${text}")
    foreach(call ${calls})
      if(call MATCHES "${worded_literal}")
        fault("${rel}: a message or file dialog shows an English literal, not a text of the language files" "${call}")
      endif()
    endforeach()
    string(REGEX MATCHALL "${error_reason}" reasons "${text}")
    foreach(reason ${reasons})
      fault("${rel}: an error reason given as an English literal, not a text of the language files" "${reason}")
    endforeach()
  endif()
  if(text MATCHES "fz_(re)?throw" AND text MATCHES "catch[ \t\n]*\\(")
    throws_in_catch("${text}" found)
    foreach(item ${found})
      list(APPEND faults "${rel}: a MuPDF throw inside a C++ catch block: ${item}")
    endforeach()
  endif()
endforeach()

report_faults(rules faults)
list(LENGTH files count)
message("rules: ${count} sources checked, no fault")
