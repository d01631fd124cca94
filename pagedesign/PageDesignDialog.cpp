/*
 * Runs the settings dialog for one kind of page design, with a page preview, a source picture and
 * saved templates. DoModal first scans the document for marks of the kind, which may turn an add
 * into an update, and only then opens the window. OnInitDialog opens a designer session with
 * Begin(1), builds the controls and draws the first preview; OnDestroy ends the session with
 * Begin(0). Choices such as a colour go into the shared designer, and Restamp then makes the
 * pictures follow. Templates travel as XML between files in m_templateFolder and the dialog,
 * through TemplateFromDialog and ApplyTemplateXml.
 */
#include "pagedesign/PageDesignDialog.h"

#include "app/Language.h"
#include "app/VorelPDFApp.h"
#include "engine/PdfDocument.h"
#include "engine/PdfPageDesigner.h"
#include "pagedesign/DynamicPreviewWnd.h"
#include "pagedesign/PageDesignControls.h"
#include "pagedesign/PageDesignPrompts.h"
#include "pagedesign/SourceThumbnail.h"
#include "pagedesign/TemplateStore.h"
#include "platform/MessageBox.h"
#include "resources/ResourceIds.h"
#include "ui/controls/ColorPickerPopup.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/FlatButton.h"
#include "ui/controls/IconButton.h"
#include "ui/controls/SelectPagePane.h"
#include "ui/controls/SkinIcons.h"

#include <QFile>

#include <QPainter>

#include <algorithm>

// Only the lower bound of the page is enforced here; OnInitDialog applies the upper one once it
// has the page count.
CPageDesignDialog::CPageDesignDialog(UINT templateId, IPdfEnginePageDesigner* designer, int kind, const Texts& texts,
                                     int update, int currentPage, CWnd* parent)
    : CSkinnedDialogFrame(templateId, parent), m_bUpdate(update), m_nCurrentPage(std::max(0, currentPage)),
      m_pDesigner(designer), m_nKind(kind), m_texts(texts)
{
}

CPageDesignDialog::~CPageDesignDialog() = default;

// Without a designer the window never opens and the result is 0. The scan has to come first:
// OnInitDialog reads the m_bUpdate it may change, and the settings of the first mark found must be
// in the designer before the controls are set up.
INT_PTR CPageDesignDialog::DoModal()
{
    if (!m_pDesigner)
        return 0;
    {
        // A read of every page for the user's command: the pages being recorded give the document
        // back for it rather than keep the window waiting for the rest of their page.
        const RecordingsCalledOff calledOff(m_pDesigner->GetDocument());
        // The inner scope releases calledOff before the modal loop starts, so recordings are held
        // off for the scan alone and not for as long as the dialog is open.
        pagedesign::ScanForMarks(m_pDesigner, m_nKind, m_texts.kindName, &m_bUpdate);
    }
    return CSkinnedDialogFrame::DoModal();
}

// Keeps the pointers to the two special controls as they are made. A dialog template may leave
// either out, which is why later code tests them before use.
CWnd* CPageDesignDialog::CreateControl(const DialogControlTemplate& item)
{
    // Each dialog's preview has an id of its own; the class names it.
    if (item.className == QLatin1String("dynamic preview")) {
        m_pPreview = MakePreview();
        return m_pPreview;
    }
    if (item.id == IDC_DESIGN_SOURCE_THUMBNAIL) {
        m_pSourceThumbnail = new CSourceThumbnail(m_pDesigner, m_nKind, this);
        return m_pSourceThumbnail;
    }
    return CSkinnedDialogFrame::CreateControl(item);
}

CDynamicPreviewWnd* CPageDesignDialog::MakePreview() { return new CDynamicPreviewWnd(m_pDesigner, m_nKind, this); }

BOOL CPageDesignDialog::OnInitDialog()
{
    if (!m_pDesigner)
        return FALSE;
    // Pairs with Begin(0) in OnDestroy.
    m_pDesigner->Begin(1);
    CSkinnedDialogFrame::OnInitDialog();
    SetCaption(LoadLangString("VorelPDF", m_texts.caption));

    IPdfEngineDocument* doc = m_pDesigner->GetDocument();
    const int count = doc ? doc->GetPageCount() : 1;
    // The inner max keeps the clamp's bounds in order for a document with no pages. Page 9 of a
    // 4-page document becomes 3; with a count of 0 the bounds are 0 and 0.
    m_nCurrentPage = std::clamp(m_nCurrentPage, 0, std::max(0, count - 1));
    m_pSelectPagePane = pagedesign::CreateNavigator(this, IDC_DESIGN_NAVIGATOR, count, m_nCurrentPage);
    CCmdTarget::OnCommand(ID_SELECTPAGE_CHANGED, [this] {
        m_nCurrentPage = m_pSelectPagePane->GetCurrentPage();
        if (m_pPreview) {
            m_pPreview->SetPage(m_nCurrentPage);
            m_pPreview->Refresh(1);
        }
    });
    if (m_pPreview) {
        m_pPreview->SetPage(m_nCurrentPage);
        // As Apply does: an update and a Bates run take the old marks off first.
        m_pPreview->SetReplacesMarks(m_bUpdate || m_nKind == kDesignBates);
    }

    InitDesignControls();
    InitApplyToMultiple();
    // The placeholders are hidden but keep their geometry, which PaintBody uses to draw the areas
    // and lines itself. Ids given to SetPaintedAreas after this point would stay visible as
    // controls.
    for (const std::vector<int>* ids : {&m_areas, &m_separators})
        for (int id : *ids)
            if (CWnd* w = GetDlgItem(id))
                w->hide();
    // Until this is set Restamp leaves the preview alone, so changes made while the controls are
    // being filled cause no repeated refreshes. The call below then draws the complete design
    // once.
    m_bReady = 1;
    Restamp(1);
    return TRUE;
}

void CPageDesignDialog::InitApplyToMultiple()
{
    auto* multiple = GetDlgItemAs<CBrxEdtIconButton>(IDC_DESIGN_MULTIPLE);
    if (!multiple)
        return;
    if (multiple->GetImage(CBrxEdtIconButton::kNormal).isNull())
        multiple->LoadIcon(SkinPath(QStringLiteral("PageDesigner/mutiple.pdf")), multiple->width() - 2,
                           multiple->height() - 2);
    multiple->setToolTip(LoadLangString("VorelPDF", IDS_DESIGN_APPLY_TO_MULTIPLE));
    // The batch tool is a subsystem of its own; without it the button shows disabled.
    const CVorelPDFApp* app = GetVorelApp();
    multiple->EnableWindow(app && app->CanRunBatch() ? TRUE : FALSE);
    OnControlNotify(IDC_DESIGN_MULTIPLE, BN_CLICKED, [this] {
        static const char* const kinds[] = {"bg", "wm", "hf", "bates"};
        // Guards the index into kinds, which has four entries.
        if (m_nKind < 0 || m_nKind > 3)
            return;
        // The batch runs the design as this dialog has set it up; Bates numbers are always replaced.
        const bool update = m_bUpdate && m_nKind != 3;
        // The kind picks both arguments: m_nKind 1 in update mode gives 5 and "update-wm", while
        // m_nKind 3 gives 7 and "add-bates" whatever m_bUpdate says. The mode is read at the
        // click, after the scan has settled it.
        if (CVorelPDFApp* batchHost = GetVorelApp())
            batchHost->RunBatchDialog(
                4 + m_nKind, QStringLiteral("%1-%2").arg(update ? "update" : "add", kinds[m_nKind]), m_pDesigner);
    });
}

// With restamp 0 the source picture is left as it is, but a ready preview is still refreshed and
// receives the 0.
void CPageDesignDialog::Restamp(int restamp)
{
    // The source picture follows every change the preview does.
    if (m_pSourceThumbnail && restamp)
        m_pSourceThumbnail->Update();
    if (m_pPreview && m_bReady) {
        m_pPreview->m_bApplied = 1;
        m_pPreview->Refresh(restamp);
    }
}

void CPageDesignDialog::PickColor(int buttonId)
{
    CWnd* button = GetDlgItem(buttonId);
    if (!button)
        return;
    // The popup is placed in screen coordinates, so the button's own rectangle is converted first.
    CRect anchor(0, 0, button->width(), button->height());
    button->ClientToScreen(&anchor);
    CColorPickerPopup popup(this, anchor, 0);
    popup.m_crColor = m_crColor;
    if (popup.DoModal() != IDOK)
        return;
    m_crColor = popup.m_crColor;
    // The designer wants red in the high byte, a COLORREF has it in the low one: pure red goes
    // from 0x0000FF to 0xFF0000.
    m_pDesigner->SetColor(m_nKind, pagedesign::ToDesignerColor(m_crColor));
    if (auto* color = dynamic_cast<CBrxEdtFlatButton*>(button))
        color->SetColor(m_crColor);
    Restamp(1);
}

// Rebuilds the list from the template folder. Row 0 is the "none" entry, so names[i] sits in row i
// + 1: selecting the third name (i = 2) gives row 3. A name that is not found leaves row 0
// selected and the delete button disabled.
void CPageDesignDialog::FillTemplateList(const QString& select)
{
    m_pTemplateList->ResetContent();
    m_pTemplateList->SetItemData(m_pTemplateList->AddString(LoadLangString("VorelPDF", IDS_DESIGN_NO_TEMPLATE)), -1);
    const QStringList names = pagedesign::ListTemplates(m_templateFolder);
    int selected = 0;
    for (int i = 0; i < names.size(); ++i) {
        m_pTemplateList->SetItemData(m_pTemplateList->AddString(names[i]), i);
        if (names[i] == select)
            selected = i + 1;
    }
    m_pTemplateList->SetCurSel(selected);
    if (CWnd* del = GetDlgItem(IDC_DESIGN_DELETE_TEMPLATE))
        del->setEnabled(selected > 0);
}

void CPageDesignDialog::OnTemplateSelected()
{
    const int sel = m_pTemplateList->GetCurSel();
    if (CWnd* del = GetDlgItem(IDC_DESIGN_DELETE_TEMPLATE))
        del->setEnabled(sel > 0);
    // "[None specified]" only says that no template is chosen: the design stays as it is.
    if (sel <= 0)
        return;
    QString name;
    m_pTemplateList->GetItemText(sel, name);
    // A template that cannot be read leaves the current design untouched.
    XmlRoot root = pagedesign::ReadTemplate(pagedesign::TemplatePath(m_templateFolder, name));
    if (!root)
        return;
    ApplyTemplateXml(*root);
}

void CPageDesignDialog::OnSaveTemplate()
{
    if (m_templateFolder.isEmpty())
        return;
    CSaveArtSettingDlg prompt(this);
    if (prompt.DoModal() != IDOK)
        return;
    const QString name = prompt.m_strName;
    const QString path = pagedesign::TemplatePath(m_templateFolder, name);
    // The question comes up only for a name already listed, and its default button is No, so
    // pressing Enter does not overwrite the old template.
    if (pagedesign::ListTemplates(m_templateFolder).contains(name) &&
        MessageBox(this, LoadLangString("VorelPDF", IDS_DESIGN_ASK_REPLACE_TEMPLATE), QString(),
                   MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    XmlRoot root = TemplateFromDialog();
    QString error;
    if (!root || !pagedesign::WriteTemplate(path, *root, &error)) {
        QString text = LoadLangString("VorelPDF", IDS_DESIGN_TEMPLATE_NOT_SAVED);
        text.replace(QStringLiteral("%s"), error);
        MessageBox(this, text, QString(), MB_OK | MB_ICONWARNING);
        return;
    }
    // Reading the folder again puts the new name in its place in the list and selects it.
    FillTemplateList(name);
}

void CPageDesignDialog::OnDeleteTemplate()
{
    // Row 0 is no file, and -1 means no selection; neither can be deleted.
    const int sel = m_pTemplateList->GetCurSel();
    if (sel <= 0)
        return;
    QString name;
    m_pTemplateList->GetItemText(sel, name);
    QString text = LoadLangString("VorelPDF", IDS_DESIGN_ASK_DELETE_TEMPLATE);
    text.replace(QStringLiteral("%s"), name);
    if (MessageBox(this, text, QString(), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    QFile::remove(pagedesign::TemplatePath(m_templateFolder, name));
    // The list is read from the folder again rather than edited, so a file that could not be
    // removed is still shown.
    FillTemplateList();
}

void CPageDesignDialog::InitTemplates(const QString& kindFolder, int placeholderId)
{
    // A folder that is already set is kept. The list control must exist before FillTemplateList
    // runs at the end, since that uses m_pTemplateList without a test.
    if (m_templateFolder.isEmpty())
        m_templateFolder = pagedesign::TemplateFolder(kindFolder);
    m_pTemplateList = new CBrxEdtComboBox(this);
    PlaceOverPlaceholder(m_pTemplateList, IDC_DESIGN_TEMPLATE_LIST, placeholderId);
    OnControlNotify(IDC_DESIGN_SAVE_TEMPLATE, BN_CLICKED, [this] { OnSaveTemplate(); });
    OnControlNotify(IDC_DESIGN_DELETE_TEMPLATE, BN_CLICKED, [this] { OnDeleteTemplate(); });
    const struct {
        int id;
        const char* icon;
        UINT tip;
    } buttons[] = {{IDC_DESIGN_DELETE_TEMPLATE, "deltempl.pdf", IDS_DELETE_TEMPLATE},
                   {IDC_DESIGN_SAVE_TEMPLATE, "addtempl.pdf", IDS_SAVE_TEMPLATE}};
    for (const auto& t : buttons)
        if (auto* button = GetDlgItemAs<CBrxEdtIconButton>(t.id)) {
            button->LoadIcon(SkinPath(QStringLiteral("PageDesigner/") + t.icon), button->width() - 2,
                             button->height() - 2);
            button->setToolTip(LoadLangString("VorelPDF", t.tip));
        }
    FillTemplateList();
}

void CPageDesignDialog::SetPaintedAreas(std::initializer_list<int> areas, std::initializer_list<int> separators)
{
    m_areas.assign(areas);
    m_separators.assign(separators);
}

// An id without a control yields an empty rectangle, which fills nothing and fails the validity
// test for lines. A separator's longer side decides its direction: 200 by 2 draws along the top
// edge, 2 by 200 down the left edge.
void CPageDesignDialog::PaintBody(QPainter& painter)
{
    auto area = [this](int id) {
        CWnd* w = GetDlgItem(id);
        return w ? w->geometry() : QRect();
    };
    for (int id : m_areas)
        painter.fillRect(area(id), QColor(0xE1, 0xE4, 0xE7));
    painter.setPen(QColor(216, 216, 216));
    for (int id : m_separators) {
        const QRect r = area(id);
        if (r.isValid())
            painter.drawLine(r.topLeft(), r.width() > r.height() ? r.topRight() : r.bottomLeft());
    }
}

void CPageDesignDialog::OnDestroy()
{
    if (m_pDesigner)
        m_pDesigner->Begin(0);
    CSkinnedDialogFrame::OnDestroy();
}

#include "moc_PageDesignDialog.cpp"
