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
constexpr int kWidths[] = {1280, 900};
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
    SetPaintedAreas({IDC_ABOUT_FRAME}, {IDC_ABOUT_RULE});
    PlaceOverPlaceholder(m_pList, IDC_ABOUT_LIST, IDC_ABOUT_LIST_PLACE);
    for (const int width : {1280, 900})
        resize(width, 700);
    for (int width : kWidths)
        resize(width, 700);
    CheckDlgButton(IDC_ABOUT_SHOW, 1);
    MoveControl(IDC_ABOUT_BANNER, 12, 40);
    if (m_menuId == IDR_FILE_MENU && page->Create(0, this))
        m_sender = CXdgMailSender::Create(300);
}
]=])
  file(WRITE ${root}/engine/mupdf/Writer.cpp [=[
void F(fz_context* ctx, fz_buffer* buf, char* key, float v, int n)
{
    fz_append_printf(ctx, buf, "%s %d Tf 100%% %%g\n", PdfNumberChars(v).text, n);
    std::snprintf(key, 64, "%p:%u:%s", static_cast<void*>(buf), unsigned(n), "a 'g' name");
    const QString page = QString::number(n) + QStringLiteral("%1").arg(n);
}
]=])
  file(WRITE ${root}/export/ExportDlg.cpp [=[
void CExportDlg::OnOK()
{
    if (MessageBox(this, LoadLangString(IDS_EXPORT_FAILED).replace(QStringLiteral("%1"), m_error), QString(),
                   MB_YESNO) != IDYES)
        return;
    const QString path = AskSaveFileName(this, LoadLangString(IDS_EXPORT_IMAGE), QStringLiteral("Page 1.png"),
                                         LoadLangString(IDS_FILTER_ALL_FILES));
    QString error = LoadLangString(IDS_FILE_NOT_WRITTEN).arg(path);
    m_font = InterfaceFont(13, QFont::Normal, QStringLiteral("Segoe UI"));
}
]=])
  file(WRITE ${root}/app/InterfaceFonts.h
       "inline QFont Plain() { QFont f(QStringLiteral(\"DejaVu Sans\"))\; f.setFamilies({QStringLiteral(\"Noto Sans\")})\; return f\; }\n")
  file(WRITE ${root}/ui/Good.h "class CGood : public QWidget\n{\n    Q_OBJECT\n}\;\n")
  file(WRITE ${root}/ui/Good.cpp "CGood::CGood() = default\;\n\n#include \"moc_Good.cpp\"\n")
  file(WRITE ${root}/tests/home/FontTest.cpp "TEST(Font, Named) { QFont font(QStringLiteral(\"DejaVu Sans\")); }\n")
  file(WRITE ${root}/engine/mupdf/MuWriter.cpp
       "bool Write(QString* error) { *error = QStringLiteral(\"The file could not be written.\")\; return false\; }\n")
  file(WRITE ${root}/tests/platform/ResourceDialogTest.cpp
       "TEST(Dialog, Items) { EXPECT_NE(dlg.GetDlgItem(1001), nullptr); EXPECT_TRUE(menu.LoadMenu(9101)); }\n")
  file(WRITE ${root}/tests/ui/controls/ControlClassesTest.cpp
       "TEST(Controls, Made) { int id = 1000\; item.id = ++id\; }\n")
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
void Keep(fz_context* ctx, pdf_obj* page, EngineBits* bits)
{
    mu::Owned<pdf_obj> held(ctx, pdf_keep_obj(ctx, page));
    fz_try(ctx) { Use(ctx, page); }
    fz_always(ctx) { pdf_drop_obj(ctx, page); } // by hand: a longjmp skips holders
    fz_catch(ctx) { fz_rethrow(ctx); }
    my_fz_drop_count(bits);
    bits->page->Release(); // the engine gives back its own parts
}
]=])
  file(WRITE ${root}/engine/mupdf/MuOwned.h [=[
template <> struct Dropper<pdf_obj> {
    static void Drop(fz_context* ctx, pdf_obj* p) { pdf_drop_obj(ctx, p); }
};
]=])
  file(WRITE ${root}/engine/EngineHandles.h [=[
struct EngineReleaser {
    template <class T> void operator()(T* object) const { object->Release(); }
};
]=])
  file(WRITE ${root}/app/UndoManager.cpp [=[
CUndoManager::~CUndoManager()
{
    for (IUndoItem* item : m_items)
        item->Release(); // by hand: the manager owns its items
}
void CTool::Release() { delete this; }
int CUniqueFd::Take() { return m_fd.Release(); }
]=])
  file(WRITE ${root}/tests/engine/ReleaseTest.cpp [=[
TEST(Engine, ReleaseTwice) { page->Release(); PDSDK_ReleaseDocument(doc); fz_drop_buffer(ctx, b); }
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
check_case(engine_printf_g "engine/mupdf/Bad.cpp: a number formatted for PDF syntax with a floating conversion"
           engine/mupdf/Bad.cpp "void F(char* b, float v) { std::snprintf(b, 40, \"%.9g\", double(v))<semi> }")
check_case(engine_printf_f_after_text "engine/Bad.cpp: a number formatted for PDF syntax with a floating conversion"
           engine/Bad.cpp "void F(fz_context* c, fz_buffer* b, float w) { fz_append_printf(c, b, \"q %d %-8.3lf w\", 1, w)<semi> }")
check_case(engine_printf_e_upper "engine/mupdf/Bad.h: a number formatted for PDF syntax with a floating conversion"
           engine/mupdf/Bad.h "constexpr const char* kFormat = \"%s %E cm\"<semi>")
check_case(engine_qstring_number_g "engine/Bad.cpp: a number formatted for PDF syntax with a floating format"
           engine/Bad.cpp "QString F(double v) { return QString::number(v, 'g', 9)<semi> }")
check_case(engine_arg_f "engine/mupdf/Bad.cpp: a number formatted for PDF syntax with a floating format"
           engine/mupdf/Bad.cpp "QString F(double v) { return QStringLiteral(\"%1\").arg(v, 0, 'f', 2)<semi> }")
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
check_case(menu_template_by_number "ui/Bad.cpp: a template by number"
           ui/Bad.cpp "button.SetMenuId(514)<semi>")
check_case(text_by_number_in_a_choice "pagedesign/Bad.cpp: a text by number"
           pagedesign/Bad.cpp "return LoadLangString(\"VorelPDF\", watermark ? 34423 : 34426)<semi>")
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
check_case(placeholder_by_number_beside_its_control "pagedesign/Bad.cpp: an id by number beside a generated id name"
           pagedesign/Bad.cpp "m_pScaleList = combo(IDC_DESIGN_SCALE_LIST, 1568)<semi>")
check_case(table_entry_handed_to_a_control_call "pages/Bad.cpp: an id by a hand-numbered constant (kRepSpins)"
           pages/Bad.cpp "constexpr int kRepSpins[4] = {\n    1179, 1180, 1181, 1182}<semi>\nvoid F() { GetDlgItemAs<CSpinArrows>(kRepSpins[i])<semi> }")
check_case(table_looped_as_ids "pages/Bad.cpp: an id by a hand-numbered table (kCustomControls)"
           pages/Bad.cpp "constexpr int kCustomControls[] = {1388, 1166}<semi>\nvoid F() {\n    for (int id : kCustomControls)\n        GetDlgItem(id)->hide()<semi>\n}")
check_case(table_rows_handed_to_a_notification "pagedesign/Bad.cpp: an id by a hand-numbered table (kRotations)"
           pagedesign/Bad.cpp "constexpr int kRotations[][2] = {{1308, 0}, {1307, 45}}<semi>\nvoid F() {\n    for (const auto& r : kRotations)\n        OnControlNotify(r[0], BN_CLICKED, [] {})<semi>\n}")
check_case(template_created_by_number "pagedesign/Bad.cpp: a template by number"
           pagedesign/Bad.cpp "if (pane->Create(549, dialog)) pane->show()<semi>")
check_case(placeholder_by_number "pagedesign/Bad.cpp: a placeholder or painted area by number"
           pagedesign/Bad.cpp "PlaceOverPlaceholder(m_pFontList, IDC_HEADER_FOOTER_FONT_LIST, 1574)<semi>")
check_case(painted_area_by_number "pagedesign/Bad.cpp: a placeholder or painted area by number"
           pagedesign/Bad.cpp "SetPaintedAreas({IDC_BATES_PREVIEW_FRAME}, {IDC_BATES_TOOLBAR_RULE, 1478})<semi>")
check_case(template_place_by_number "pagedesign/Bad.cpp: a placeholder or painted area by number"
           pagedesign/Bad.cpp "InitTemplates(QStringLiteral(\"Watermark\"), 1546)<semi>")
check_case(id_compared_with_a_number "protect/Bad.cpp: an id name holding a number"
           protect/Bad.cpp "SetDlgItemText(id, id == IDC_DOC_INFO_CREATED || id == 1189 ? Date(v) : v)<semi>")
check_case(menu_id_given_a_number "home/Bad.h: an id name holding a number"
           home/Bad.h "class CBad { int m_menuId = 521<semi> }<semi>")
check_case(ids_initialised_by_numbers "annot/Bad.cpp: an id name holding a number"
           annot/Bad.cpp "const int CPane::kFillIds[kSwatches + 1] = {1491, 1492}<semi>")
check_case(ids_looped_over "pagedesign/Bad.cpp: an id name holding a number"
           pagedesign/Bad.cpp "for (int id : {1600, 1603})\n    GetDlgItem(id)->hide()<semi>")
check_case(texts_looped_over "pagedesign/Bad.cpp: an id name holding a number"
           pagedesign/Bad.cpp "for (UINT text : {34071u, 34069u})\n    list->AddString(LoadLangString(text))<semi>")
check_case(ids_returned_as_numbers "protect/Bad.cpp: an id name holding a number"
           protect/Bad.cpp "CPage::Ids CPage::PageIds() const { return {1620, 1622}<semi> }")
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
check_case(message_box_literal "edit/Bad.cpp: a message or file dialog shows an English literal"
           edit/Bad.cpp "void F(CWnd* w) {\n    MessageBox(w,\n               QStringLiteral(\"The text could not be written.\"), QString(), MB_OK)<semi>\n}")
check_case(message_box_literal_as_fallback "docview/Bad.cpp: a message or file dialog shows an English literal"
           docview/Bad.cpp "MessageBox(owner, e.isEmpty() ? QStringLiteral(\"It failed badly.\") : e, QString(), MB_OK)<semi>")
check_case(file_dialog_filter_literal "home/Bad.cpp: a message or file dialog shows an English literal"
           home/Bad.cpp "auto p = AskSaveFileName(this, QString(), name, QStringLiteral(\"All Files (*)\"))<semi>")
check_case(error_reason_literal "pages/Bad.cpp: an error reason given as an English literal"
           pages/Bad.cpp "if (!ok)\n    *error = QStringLiteral(\"the pages cannot be copied\")<semi>")
check_case(failure_literal "print/Bad.cpp: an error reason given as an English literal"
           print/Bad.cpp "return Fail(QStringLiteral(\"%1 cannot be replaced.\").arg(m_target))<semi>")
check_case(throw_in_catch "engine/mupdf/Bad.cpp: a MuPDF throw inside a C++ catch block: fz_throw inside catch (const mu::Error&)"
           engine/mupdf/Bad.cpp "void F() {\n    try {\n        G()<semi>\n    } catch (const mu::Error&) {\n        if (x) {\n            fz_throw(ctx, FZ_ERROR_GENERIC, \"bad\")<semi>\n        }\n    }\n}")
check_case(rethrow_in_catch_all "engine/mupdf/Bad.cpp: a MuPDF throw inside a C++ catch block: fz_rethrow inside catch (...)"
           engine/mupdf/Bad.cpp "void F() { try { G()<semi> } catch (...) { fz_rethrow(ctx)<semi> } }")
check_case(mupdf_drop_in_the_engine "engine/mupdf/Bad.cpp: a MuPDF object dropped by hand"
           engine/mupdf/Bad.cpp "void F(fz_context* ctx, pdf_obj* o) { pdf_drop_obj(ctx, o)<semi> }")
check_case(mupdf_drop_of_a_buffer "engine/mupdf/search/Bad.cpp: a MuPDF object dropped by hand"
           engine/mupdf/search/Bad.cpp "void F(fz_context* ctx, fz_buffer* b) { if (b) fz_drop_buffer (ctx, b)<semi> }")
check_case(mupdf_drop_with_an_empty_reason "engine/mupdf/Bad.cpp: a MuPDF object dropped by hand"
           engine/mupdf/Bad.cpp "void F(fz_context* ctx, pdf_obj* o) { pdf_drop_obj(ctx, o)<semi> } // by hand:")
check_case(release_outside_the_engine "signatures/Bad.cpp: an engine object given back by hand"
           signatures/Bad.cpp "void F(IPdfEnginePage* page) { page -> Release( )<semi> }")
check_case(release_document_outside_the_engine "pages/Bad.cpp: an engine object given back by hand"
           pages/Bad.cpp "void F(IPdfEngineDocument* doc) { PDSDK_ReleaseDocument(doc)<semi> }")
check_case(destroy_clone_outside_the_engine "docview/Bad.h: an engine object given back by hand"
           docview/Bad.h "inline void F(PdfPageHandlerClone* c) { PDSDK_DestroyPageHandlerClone(c)<semi> }")
check_case(release_in_a_comment_is_no_reason "ui/Bad.cpp: an engine object given back by hand"
           ui/Bad.cpp "void F(IPdfEngineMatrix* m) { m->Release()<semi> } // released here")
check_case(font_family_in_a_member "protect/Bad.cpp: a font family named in code"
           protect/Bad.cpp "CBad::CBad() { m_tabFont = QFont(QStringLiteral(\"Segoe UI\"))<semi> }")
check_case(font_family_in_a_local "navpanes/Bad.cpp: a font family named in code"
           navpanes/Bad.cpp "QFont f(QLatin1String(\"Tahoma\"))<semi>")
check_case(font_family_set "ui/Bad.cpp: a font family named in code"
           ui/Bad.cpp "void F(QFont& f) { f.setFamilies({QStringLiteral(\"Arial\"), QStringLiteral(\"Sans\")})<semi> }")
check_case(meta_object_code_apart "ui/Bad.cpp: the meta-object code of ui/Bad.h is not included"
           ui/Bad.h "class CBad : public QWidget\n{\n    Q_OBJECT\n}<semi>"
           ui/Bad.cpp "CBad::CBad() = default<semi>\n// #include \"moc_Bad.cpp\"\n")
check_case(meta_object_code_of_another_class "ui/Bad.cpp: the meta-object code of ui/Bad.h is not included"
           ui/Bad.h "class CBad : public QWidget\n{\n    Q_OBJECT\n}<semi>"
           ui/Bad.cpp "CBad::CBad() = default<semi>\n#include \"moc_Good.cpp\"\n")
check_case(meta_object_class_without_source "home/Bad.h: a Q_OBJECT class without a source of its name"
           home/Bad.h "class CBad : public QObject\n{\n    Q_OBJECT\n}<semi>")

if(failures)
  message(FATAL_ERROR "The house rule check misjudged:${failures}")
endif()
message("The house rule check judged every case right")
