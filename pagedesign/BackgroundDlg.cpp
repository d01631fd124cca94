/*
 * Shows the designer's background in the dialog and sends the user's changes back to it.
 * LoadFromDesigner and ApplyTemplateXml both describe the background as a BackgroundTemplate and
 * pass it to ShowSettings, the first without pushing and the second with it; TemplateFromDialog
 * goes the other way. A click on a source button or a browse button sets the designer's source and
 * restamps the preview. m_bReady is held at 0 while controls are filled, so that their handlers do
 * not write half-filled settings back. OnOK lets the dialog close with Apply only when the
 * background can be drawn.
 */
#include "pagedesign/BackgroundDlg.h"

#include "app/Language.h"
#include "docview/DocDialogs.h"
#include "engine/PdfPageDesigner.h"
#include "pagedesign/BackgroundTemplate.h"
#include "pagedesign/DesignSourceFile.h"
#include "pagedesign/DynamicPreviewWnd.h"
#include "pagedesign/PageDesignControls.h"
#include "platform/Controls.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBox.h"
#include "resources/ResourceIds.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/FlatButton.h"
#include "ui/controls/IconButton.h"
#include "ui/controls/SkinIcons.h"
#include "ui/controls/Slider.h"

#include <QFileInfo>
#include <QLineEdit>

#include <cmath>

namespace {

constexpr int kKind = kDesignBackground;

} // namespace

CBackgroundDlg::CBackgroundDlg(IPdfEnginePageDesigner* designer, int currentPage, int update, CWnd* parent)
    : CPageDesignAppearanceDialog(IDD_BACKGROUND, designer, kKind,
                                  {IDS_DESIGN_NAME_BACKGROUND, IDS_FINDING_BACKGROUND, IDS_DESIGN_NAME_BACKGROUND},
                                  update, currentPage, parent)
{
}

CBackgroundDlg::~CBackgroundDlg() = default;

void CBackgroundDlg::InitDesignControls()
{
    // The controls come first: loading ends in SetScale and SetOpacity, which need the lists and
    // sliders that InitControls sets up.
    InitControls();
    LoadFromDesigner();
}

void CBackgroundDlg::InitControls()
{
    SetPaintedAreas({IDC_BACKGROUND_PREVIEW_FRAME}, {IDC_BACKGROUND_0_RULE, IDC_BACKGROUND_OPACITYCOMBO_RULE,
                                                     IDC_BACKGROUND_PAGERANGE_RULE, IDC_BACKGROUND_TOOLBAR_RULE});
    for (int id : {IDC_BACKGROUND_SOURCE_LABEL, IDC_BACKGROUND_ROTATION_LABEL, IDC_BACKGROUND_SCALE_LABEL,
                   IDC_BACKGROUND_OPACITY_LABEL})
        if (CWnd* w = GetDlgItem(id))
            w->setFont(m_labelFont);
    // Paths come from the browse buttons, so that only files that open become sources.
    for (int id : {IDC_BACKGROUND_IMAGE_PATH, IDC_BACKGROUND_PDF_PATH})
        if (auto* edit = GetDlgItemAs<CEdit>(id); edit && edit->GetLineEdit()) {
            edit->GetLineEdit()->setPlaceholderText(LoadLangString("VorelPDF", IDS_DESIGN_NO_SOURCE));
            edit->GetLineEdit()->setReadOnly(true);
        }
    InitAppearanceControls();
    const struct {
        int id;
        const char* icon;
        int size;
    } icons[] = {
        {IDC_BACKGROUND_IMAGE_BROWSE, "PageDesigner/browes.pdf", 24},
        {IDC_BACKGROUND_PDF_BROWSE, "PageDesigner/browes.pdf", 24},
        {IDC_BACKGROUND_PAGE_RANGE, "PageDesigner/pagerange.pdf", 24},
    };
    for (const auto& i : icons)
        if (auto* b = GetDlgItemAs<CBrxEdtIconButton>(i.id)) {
            b->SetColors(0xFFFFFF, 0xD8D8D8, 0xC0C0C0);
            b->LoadIcon(SkinPath(QString::fromLatin1(i.icon)), std::min(i.size, b->width() - 2),
                        std::min(i.size, b->height() - 2));
        }
    if (CWnd* b = GetDlgItem(IDC_BACKGROUND_PAGE_RANGE))
        b->setToolTip(LoadLangString("VorelPDF", IDS_PAGE_RANGE));

    OnControlNotify(IDC_BACKGROUND_SOURCE_COLOR, BN_CLICKED, [this] { OnSourceType(kDesignSourceColor); });
    OnControlNotify(IDC_BACKGROUND_SOURCE_IMAGE, BN_CLICKED, [this] { OnSourceType(kDesignSourceImage); });
    OnControlNotify(IDC_BACKGROUND_SOURCE_PDF, BN_CLICKED, [this] { OnSourceType(kDesignSourcePdf); });
    OnControlNotify(IDC_BACKGROUND_IMAGE_BROWSE, BN_CLICKED, [this] { OnBrowse(); });
    OnControlNotify(IDC_BACKGROUND_PDF_BROWSE, BN_CLICKED, [this] { OnBrowse(); });
    OnControlNotify(IDC_BACKGROUND_COLOR, BN_CLICKED, [this] {
        PickColor(IDC_BACKGROUND_COLOR);
        m_hasColor = true;
    });
    OnControlNotify(IDC_BACKGROUND_PAGE_RANGE, BN_CLICKED, [this] {
        // The page range is edited on the designer itself and has no copy in this class, so a
        // restamp is all that remains once it has changed.
        if (pagedesign::EditPageRange(this, GetDlgItem(IDC_BACKGROUND_PAGE_RANGE), m_pDesigner, kKind))
            Restamp();
    });
    InitTemplates(QStringLiteral("Background"), IDC_BACKGROUND_TEMPLAREA);
    OnMessage(WM_COMBO_SELCHANGED, [this](WPARAM id, LPARAM) -> LRESULT {
        // Selections made while the dialog is being filled are ignored; otherwise they would be
        // taken as the user's choice.
        if (!m_bReady)
            return 0;
        if (int(id) == IDC_DESIGN_TEMPLATE_LIST)
            OnTemplateSelected();
        else
            OnAppearanceCombo(int(id));
        return 0;
    });
}

void CBackgroundDlg::LoadFromDesigner()
{
    BackgroundTemplate t;
    const int type = m_pDesigner->GetSourceType(kKind);
    // A source type other than these three is treated as -1, nothing chosen.
    t.type = type == kDesignSourceImage || type == kDesignSourcePdf || type == kDesignSourceColor ? type : -1;
    if (t.type == kDesignSourceColor) {
        const int color = m_pDesigner->GetColor(kKind);
        // A negative colour means that none is set. It stays -1 instead of being converted, and
        // ShowSettings then leaves m_hasColor false.
        t.color = color < 0 ? -1 : int(pagedesign::FromDesignerColor(color));
    } else if (t.type != -1) {
        t.fileName = m_pDesigner->GetFileName(kKind);
        t.pageIndex = m_pDesigner->GetPageIndex(kKind);
    }
    float scale = 1, opacity = 1;
    m_pDesigner->GetAppearance(kKind, &scale, &t.rotation, &opacity);
    // The designer keeps fractions and the dialog percentages: 0.5 is shown as 50.
    t.relativeScale = scale * 100;
    t.opacity = opacity * 100;
    // Nothing is pushed, since these values have just come from the designer.
    ShowSettings(t, false);
    SetPdfPageCount(t.type == kDesignSourcePdf ? m_pDesigner->GetSourcePageCount(kKind, nullptr) : 0);
}

void CBackgroundDlg::ShowSettings(const BackgroundTemplate& t, bool push)
{
    const int saved = m_bReady;
    m_bReady = 0;
    // With nothing chosen the colour button is checked, but m_hasColor stays false, so OnOK still
    // asks for a source.
    const int type = t.type == -1 ? kDesignSourceColor : t.type;
    CheckDlgButton(IDC_BACKGROUND_SOURCE_COLOR, type == kDesignSourceColor);
    CheckDlgButton(IDC_BACKGROUND_SOURCE_IMAGE, type == kDesignSourceImage);
    CheckDlgButton(IDC_BACKGROUND_SOURCE_PDF, type == kDesignSourcePdf);
    ShowSourcePanel(type);
    m_hasColor = t.type == kDesignSourceColor && t.color >= 0;
    // White is only what the button shows when no colour is chosen; m_hasColor tells it apart from
    // a white that was picked.
    m_crColor = m_hasColor ? COLORREF(t.color) & 0xFFFFFF : RGB(255, 255, 255);
    if (auto* color = GetDlgItemAs<CBrxEdtFlatButton>(IDC_BACKGROUND_COLOR))
        color->SetColor(m_crColor);
    // The path of a source type not in use is cleared, so no file from earlier settings stays
    // behind in a hidden box.
    SetDlgItemText(IDC_BACKGROUND_IMAGE_PATH, type == kDesignSourceImage ? t.fileName : QString());
    SetDlgItemText(IDC_BACKGROUND_PDF_PATH, type == kDesignSourcePdf ? t.fileName : QString());
    // The source page is kept 0-based; the box shows it from 1.
    SetDlgItemText(IDC_DESIGN_PDF_PAGE, QString::number(t.pageIndex + 1));
    ShowAppearance(t.relativeScale, t.rotation, t.opacity);
    // Must come before the push below, because PushAppearance returns at once while m_bReady is 0.
    m_bReady = saved;
    // Nothing chosen yet: the designer holds no background either, so that the preview and the
    // demo area show what the dialog does (the designer's colour is black until one is set).
    if (t.type == -1) {
        m_pDesigner->SetSource(kKind, kDesignSourceColor, QString(), QString(), QByteArray(), 0);
        m_pDesigner->SetColor(kKind, -1);
    }
    if (push) {
        if (t.type == kDesignSourceColor) {
            m_pDesigner->SetSource(kKind, kDesignSourceColor, QString(), QString(), QByteArray(), 0);
            m_pDesigner->SetColor(kKind, pagedesign::ToDesignerColor(m_crColor));
        } else if (t.type != -1) {
            // BackgroundToXml writes no password to a template, so the file is set with an empty
            // one.
            m_pDesigner->SetSource(kKind, t.type, QString(), t.fileName, QByteArray(), t.pageIndex);
        }
        // Source and range are set before PushAppearance, whose restamp then shows all the new
        // settings in one go.
        m_pDesigner->SetPageRange(kKind, t.start, t.end, t.odd, t.even);
        PushAppearance();
    }
}

// Shows the controls of one source type and hides those of the others. Their text is kept, so
// OnSourceType finds the path again when the user switches back.
void CBackgroundDlg::ShowSourcePanel(int type)
{
    const std::pair<int, int> panels[] = {
        {IDC_BACKGROUND_COLOR_LABEL, kDesignSourceColor}, {IDC_BACKGROUND_COLOR, kDesignSourceColor},
        {IDC_BACKGROUND_IMAGE_PATH, kDesignSourceImage},  {IDC_BACKGROUND_IMAGE_BROWSE, kDesignSourceImage},
        {IDC_BACKGROUND_PDF_PATH, kDesignSourcePdf},      {IDC_BACKGROUND_PDF_BROWSE, kDesignSourcePdf},
        {IDC_DESIGN_PDF_PAGE, kDesignSourcePdf},          {IDC_DESIGN_PDF_PAGE_COUNT, kDesignSourcePdf},
    };
    for (const auto& [id, shownFor] : panels)
        if (CWnd* w = GetDlgItem(id))
            w->setVisible(shownFor == type);
}

int CBackgroundDlg::CheckedType() const
{
    if (IsDlgButtonChecked(IDC_BACKGROUND_SOURCE_IMAGE))
        return kDesignSourceImage;
    if (IsDlgButtonChecked(IDC_BACKGROUND_SOURCE_PDF))
        return kDesignSourcePdf;
    // Colour is also the answer when no source button is checked.
    return kDesignSourceColor;
}

void CBackgroundDlg::OnSourceType(int type)
{
    ShowSourcePanel(type);
    if (!m_bReady)
        return;
    if (type == kDesignSourceColor) {
        m_pDesigner->SetSource(kKind, kDesignSourceColor, QString(), QString(), QByteArray(), 0);
        // The colour -1 tells the designer that there is none, so white from an unused button is
        // not drawn as a background.
        m_pDesigner->SetColor(kKind, m_hasColor ? pagedesign::ToDesignerColor(m_crColor) : -1);
    } else {
        const QString path =
            GetDlgItemText(type == kDesignSourceImage ? IDC_BACKGROUND_IMAGE_PATH : IDC_BACKGROUND_PDF_PATH);
        if (path.isEmpty())
            return;
        // The password is passed on only while the designer still holds this very file; another
        // path gets an empty one.
        const bool samePdf = type == kDesignSourcePdf && m_pDesigner->GetFileName(kKind) == path;
        const QByteArray password = samePdf ? m_pDesigner->GetSourcePassword(kKind) : QByteArray();
        // The box counts from 1 and the designer from 0: "3" gives page 2, while an empty box or
        // plain text gives page 0.
        const int page = type == kDesignSourcePdf ? std::max(1, GetDlgItemText(IDC_DESIGN_PDF_PAGE).toInt()) - 1 : 0;
        m_pDesigner->SetSource(kKind, type, QString(), path, password, page);
    }
    Restamp();
}

// Serves both browse buttons. The chosen file's name, not the button, decides the source type, so
// a PDF picked with the image button switches the dialog to the PDF source. On cancel, or when the
// file cannot be used, the controls stay as they are.
void CBackgroundDlg::OnBrowse()
{
    const QString path = pagedesign::AskSourceFile(this, true, true);
    int count = PdfPageCount();
    if (path.isEmpty() || !pagedesign::UseSourceFile(this, m_pDesigner, kKind, path, &count))
        return;
    const bool pdf = pagedesign::IsPdfSourceName(path);
    const int saved = m_bReady;
    // Without this, writing "1" to the page box would start the typing timer as if the user had
    // entered it.
    m_bReady = 0;
    if (pdf) {
        SetDlgItemText(IDC_BACKGROUND_PDF_PATH, path);
        SetDlgItemText(IDC_BACKGROUND_IMAGE_PATH, QString());
        SetDlgItemText(IDC_DESIGN_PDF_PAGE, QStringLiteral("1"));
    } else {
        // Picking an image leaves the PDF path, page and page count in place, so the user can go
        // back to that PDF.
        SetDlgItemText(IDC_BACKGROUND_IMAGE_PATH, path);
    }
    if (pdf)
        SetPdfPageCount(count);
    const int type = pdf ? kDesignSourcePdf : kDesignSourceImage;
    CheckDlgButton(IDC_BACKGROUND_SOURCE_COLOR, 0);
    CheckDlgButton(IDC_BACKGROUND_SOURCE_IMAGE, type == kDesignSourceImage);
    CheckDlgButton(IDC_BACKGROUND_SOURCE_PDF, type == kDesignSourcePdf);
    ShowSourcePanel(type);
    m_bReady = saved;
    Restamp();
}

XmlRoot CBackgroundDlg::TemplateFromDialog() const
{
    BackgroundTemplate t;
    t.type = CheckedType();
    if (t.type == kDesignSourceColor) {
        // The colour button may be checked with no colour picked; the template then records -1 for
        // both type and colour.
        t.type = m_hasColor ? kDesignSourceColor : -1;
        t.color = m_hasColor ? int(m_crColor) : -1;
    } else {
        // File, page and page range are read from the designer, which holds the source in use;
        // angle, opacity and scale come from the controls.
        t.fileName = m_pDesigner->GetFileName(kKind);
        t.pageIndex = m_pDesigner->GetPageIndex(kKind);
    }
    t.rotation = float(Rotation());
    t.opacity = float(Opacity());
    t.relativeScale = float(Scale());
    m_pDesigner->GetPageRange(kKind, &t.start, &t.end, &t.odd, &t.even);
    return pagedesign::BackgroundToXml(t);
}

void CBackgroundDlg::ApplyTemplateXml(const IPdfEngineXmlElement& root)
{
    const BackgroundTemplate t = pagedesign::BackgroundFromXml(root);
    ShowSettings(t, true);
    // Follows ShowSettings because the count is that of the source just set. For a colour or an
    // image it is 0, which makes OnPdfPage ignore the page box.
    SetPdfPageCount(t.type == kDesignSourcePdf ? m_pDesigner->GetSourcePageCount(kKind, nullptr) : 0);
}

void CBackgroundDlg::OnOK()
{
    // A page number typed less than half a second before Apply would otherwise be missing from the
    // stamp, and the checks below would look at the old page.
    TakePendingPdfPage();
    // Nothing is stamped that cannot be drawn: no colour chosen, or a file that no longer opens.
    if ((CheckedType() == kDesignSourceColor && !m_hasColor) || !m_pDesigner->HasContent(kKind)) {
        MessageBox(this, LoadLangString("VorelPDF", IDS_DESIGN_BACKGROUND_NO_SOURCE), QString(),
                   MB_OK | MB_ICONWARNING);
        return;
    }
    // SourceProblem gives the text to show, or an empty string when there is nothing to report.
    // Returning here keeps the dialog open for another choice.
    if (const QString problem = pagedesign::SourceProblem(m_pDesigner, kKind); !problem.isEmpty()) {
        MessageBox(this, problem, QString(), MB_OK | MB_ICONWARNING);
        return;
    }
    CPageDesignDialog::OnOK();
}

#include "moc_BackgroundDlg.cpp"
