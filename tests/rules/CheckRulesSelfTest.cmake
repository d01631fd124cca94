# Runs the house rule check over small scratch trees, each with one planted fault, and fails unless
# the check accepts the sound tree and names every fault.
#
#   cmake -DCHECK=<CheckRules.cmake> -DWORK=<scratch folder> -P CheckRulesSelfTest.cmake

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../common/PlantedFaults.cmake)

set(failures "")

# A sound tree with the allowed forms of everything the rules look at.
function(write_base root)
  file(REMOVE_RECURSE ${root})
  file(WRITE ${root}/app/VorelPDFApp.cpp
       "CVorelPDFApp* GetVorelApp() { return dynamic_cast<CVorelPDFApp*>(AfxGetApp()); }\n")
  file(WRITE ${root}/frame/AboutDlg.cpp [=[
constexpr int kMaxPages = 1000;
CAboutDlg::CAboutDlg(CWnd* parent) : CDialogEx(IDD_ABOUTBOX, parent) {}
void CAboutDlg::OnInitDialog()
{
    SetDlgItemText(IDC_ABOUT_VERSION, GetDlgItemText(IDC_ABOUT_VERSION) + "1.0");
    SetDlgItemText(IDC_ABOUT_PAGES, QString::number(kMaxPages));
    SetWindowText(LoadLangString(IDS_ABOUT_TITLE) + LoadLangString("VorelPDF", IDS_ABOUT_NOTE));
    if (CWnd* banner = GetDlgItem(IDC_ABOUT_BANNER))
        banner->hide();
    GetDlgItem(IDOK)->setEnabled(true);
    if (CVorelPDFApp* app = GetVorelApp())
        app->Ping();
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        gui->beep();
}
]=])
  file(WRITE ${root}/tests/platform/ResourceDialogTest.cpp
       "TEST(Dialog, Items) { EXPECT_NE(dlg.GetDlgItem(1001), nullptr); EXPECT_TRUE(menu.LoadMenu(9101)); }\n")
  file(WRITE ${root}/tests/app/LanguageTest.cpp
       "TEST(Language, Escapes) { EXPECT_EQ(LoadLangString(65001), QString(\"Zeile\")); }\n")
  file(WRITE ${root}/engine/mupdf/MuDocument.cpp [=[
// A catch (const std::exception&) { fz_throw(ctx, ...) } in a comment is no code.
bool Open(fz_context* ctx)
{
    bool ok = true;
    try {
        Parse("}{ fz_throw");
    } catch (const std::exception& e) {
        ok = e.what()[0] != '}';
    }
    if (!ok)
        fz_throw(ctx, FZ_ERROR_GENERIC, "unreadable");
    fz_try(ctx) { Load(ctx); }
    fz_catch(ctx) { fz_rethrow(ctx); }
    return ok;
}
]=])
endfunction()

# case <name> <expected text or OK> [<file> <content>]..., with "<semi>" for each ';' of the content
# (a list item cannot hold one)
function(check_case name expected)
  set(root ${WORK}/${name})
  write_base(${root})
  set(args ${ARGN})
  while(args)
    list(POP_FRONT args file content)
    string(REPLACE "<semi>" ";" content "${content}")
    file(WRITE ${root}/${file} "${content}\n")
  endwhile()
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${root} -P ${CHECK}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(out "${out}${err}")
  judge_planted_case("${name}" "${expected}" "${rc}" "${out}")
endfunction()

check_case(sound OK)
check_case(control_by_number "frame/Bad.cpp: a dialog control by number"
           frame/Bad.cpp "void F(CDialog* d) { d->SetDlgItemText(1166, \"x\")<semi> }")
check_case(control_by_number_in_template_call "tests/online/BadTest.cpp: a dialog control by number"
           tests/online/BadTest.cpp "auto* b = dlg->GetDlgItemAs<CBrxEdtHoverButton>( 1468)<semi>")
check_case(control_notify_by_number "online/Bad.cpp: a dialog control by number"
           online/Bad.cpp "OnControlNotify(1727, BN_CLICKED, [this] { EndDialog(IDCANCEL)<semi> })<semi>")
check_case(text_by_number "home/Bad.cpp: a text by number"
           home/Bad.cpp "m_title = LoadLangString(34267)<semi>")
check_case(text_by_number_in_a_section "print/Bad.cpp: a text by number"
           print/Bad.cpp "SetCaption(LoadLangString(\"VorelPDF\", 12780))<semi>")
check_case(text_by_number_through_a_wrapper "ui/Bad.cpp: a text by number"
           ui/Bad.cpp "Fill({PrintText(147)})<semi>")
check_case(template_by_number "pagedesign/Bad.cpp: a template by number"
           pagedesign/Bad.cpp "CExistDlg::CExistDlg(CWnd* parent) : CDialogEx(401, parent) {}")
check_case(id_constant_given_a_number "pagedesign/Bad.h: an id given its number in code"
           pagedesign/Bad.h "class CBad { static constexpr UINT IDD = 555<semi> }<semi>")
check_case(control_constant_given_a_number "export/Bad.h: an id given its number in code"
           export/Bad.h "enum { IDC_PROGRESS = 1022 }<semi>")
check_case(control_by_hand_numbered_constant "pagedesign/Bad.cpp: an id by a hand-numbered constant (kText)"
           pagedesign/Bad.h "enum ControlId : int {\n    kText = 1110,\n}<semi>"
           pagedesign/Bad.cpp "void F(CDialog* d) { d->GetDlgItemText(kText)<semi> }")
check_case(text_by_hand_numbered_constant "docview/Bad.cpp: an id by a hand-numbered constant (kRemovingText)"
           docview/Bad.cpp "constexpr UINT kRemovingText = 34156<semi>\nQString T() { return LoadLangString(\"VorelPDF\", kRemovingText)<semi> }")
check_case(fz_try_outside_the_engine "docview/Bad.cpp: fz_try outside engine/mupdf/"
           docview/Bad.cpp "void F() { fz_try(ctx) { G()<semi> } fz_catch(ctx) {} }")
check_case(fz_try_in_the_engine_interface "engine/Bad.cpp: fz_try outside engine/mupdf/"
           engine/Bad.cpp "void F() { fz_try (ctx) { G()<semi> } fz_catch(ctx) {} }")
check_case(app_downcast "home/Bad.cpp: the application object cast"
           home/Bad.cpp "if (auto* app = dynamic_cast<CVorelPDFApp*>(AfxGetApp())) app->Ping()<semi>")
check_case(app_static_cast_of_qapp "ui/Bad.cpp: the application object cast"
           ui/Bad.cpp "auto* app = static_cast<CVorelPDFApp*>(qApp)<semi>")
check_case(app_services_downcast "frame/Bad.cpp: the application object cast"
           frame/Bad.cpp "if (auto* s = dynamic_cast<IAppServices*>(AfxGetApp())) s->Ping()<semi>")
check_case(app_hub_downcast_of_another_pointer "navpanes/Bad.cpp: the application object cast"
           navpanes/Bad.cpp "auto* services = dynamic_cast<CAppServices*>(app)<semi>")
check_case(throw_in_catch "engine/mupdf/Bad.cpp: a MuPDF throw inside a C++ catch block: fz_throw inside catch (const mu::Error&)"
           engine/mupdf/Bad.cpp "void F() {\n    try {\n        G()<semi>\n    } catch (const mu::Error&) {\n        if (x) {\n            fz_throw(ctx, FZ_ERROR_GENERIC, \"bad\")<semi>\n        }\n    }\n}")
check_case(rethrow_in_catch_all "engine/mupdf/Bad.cpp: a MuPDF throw inside a C++ catch block: fz_rethrow inside catch (...)"
           engine/mupdf/Bad.cpp "void F() { try { G()<semi> } catch (...) { fz_rethrow(ctx)<semi> } }")

if(failures)
  message(FATAL_ERROR "The house rule check misjudged:${failures}")
endif()
message("The house rule check judged every case right")
