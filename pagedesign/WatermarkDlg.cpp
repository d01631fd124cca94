/*
 * Runs the watermark dialog as a two-way link between its controls and the page designer.
 * LoadFromDesigner and ApplyTemplateXml fill the controls through ShowSettings; in the other
 * direction PushSource, PushPosition and the inherited PushAppearance read the controls and hand
 * the values to the designer. m_bReady decides whether a change notice counts as the user's: while
 * it is 0, PushSource and PushPosition do nothing. Typed offsets reach the designer after a delay
 * by timer, so OnOK takes the waiting ones before it checks the source and closes.
 */
#include "pagedesign/WatermarkDlg.h"

#include "app/Language.h"
#include "engine/PdfDocument.h"
#include "engine/PdfPageDesigner.h"
#include "pagedesign/DesignSourceFile.h"
#include "pagedesign/DynamicPreviewWnd.h"
#include "pagedesign/PageDesignControls.h"
#include "pagedesign/PageDesignUnits.h"
#include "pagedesign/WatermarkTemplate.h"
#include "platform/Controls.h"
#include "platform/MessageBox.h"
#include "resources/ResourceIds.h"
#include "ui/controls/ColorPickerPopup.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/FlatButton.h"
#include "ui/controls/GroupFrames.h"
#include "ui/controls/IconButton.h"
#include "ui/controls/SelectPagePane.h"
#include "ui/controls/SkinControl.h"
#include "ui/controls/SkinIcons.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>

namespace {

constexpr int kWatermarkKind = kDesignWatermark;
constexpr UINT_PTR kHorizontalTimer = 2;
// OnTimer handles these two ids itself and passes others to the base class, so a new timer here
// needs an id of its own and a branch there.
constexpr UINT_PTR kVerticalTimer = 3;
// The unit list's entries by index (the designer's unit index): inches, percent, cm, mm, picas, points.
constexpr int kUnitIds[] = {IDS_LENGTH_INCHES,      IDS_UNIT_PERCENT, IDS_LENGTH_CENTIMETERS,
                            IDS_LENGTH_MILLIMETERS, IDS_UNIT_PICAS,   IDS_UNIT_POINTS};

// The fallback covers both a list that does not exist and one with nothing selected.
int SelectedData(const CBrxEdtComboBox* list, int fallback)
{
    const CBrxEdtComboItem* item = list ? list->GetSelectedItem() : nullptr;
    return item ? list->GetItemData(item) : fallback;
}

// An offset box in the unit's measure to the designer's: points, or a fraction for percent.
float BoxToDesigner(float value, int unit)
{
    // Percent is kept from ConvertUnit, whose fixed 100 points per percent would turn 50 into 5000
    // points; here 50 becomes the fraction 0.5.
    if (unit == 1)
        return std::isfinite(value) ? value / 100 : 0.0f;
    return ConvertUnit(value, IDS_UNIT_POINTS, kUnitIds[std::clamp(unit, 0, 5)]);
}

// The inverse of BoxToDesigner: 36 points show as 0.5 in inches, and a fraction of 0.5 shows as 50
// in percent. An index outside 0..5 is clamped the same way in both, so a value goes out and back
// by the same unit.
float DesignerToBox(float value, int unit)
{
    if (unit == 1)
        return value * 100;
    return ConvertUnit(value, kUnitIds[std::clamp(unit, 0, 5)], IDS_UNIT_POINTS);
}

} // namespace

CwatermarksettinDlg::CwatermarksettinDlg(IPdfEnginePageDesigner* designer, int update, CWnd* parent)
    : CPageDesignAppearanceDialog(IDD_WATERMARK, designer, kWatermarkKind,
                                  {IDS_DESIGN_NAME_WATERMARK, IDS_FINDING_WATERMARK, IDS_DESIGN_NAME_WATERMARK}, update,
                                  0, parent)
{
}

CwatermarksettinDlg::~CwatermarksettinDlg() { m_keptSourcePassword.fill(0); }

void CwatermarksettinDlg::InitDesignControls()
{
    // The lists have to be made and filled before LoadFromDesigner selects entries in them.
    InitControls();
    LoadFromDesigner();
}

// Builds the lists, connects each control to the push method that covers it and sets up the
// templates. Handlers may be connected before the designer's values are loaded, because the push
// methods look at m_bReady when they are called.
void CwatermarksettinDlg::InitControls()
{
    SetPaintedAreas({IDC_WATERMARK_PREVIEW_FRAME}, {IDC_WATERMARK_0_RULE, IDC_WATERMARK_BACK_VIEW_RULE,
                                                    IDC_WATERMARK_PAGERANGE_RULE, IDC_WATERMARK_TOOLBAR_RULE});
    for (int id : {IDC_WATERMARK_SOURCE_LABEL, IDC_WATERMARK_ROTATION_LABEL, IDC_WATERMARK_SCALE_LABEL,
                   IDC_WATERMARK_OPACITY_LABEL, IDC_WATERMARK_POSITION_LABEL})
        if (CWnd* w = GetDlgItem(id))
            w->setFont(m_labelFont);
    if (auto* edit = GetDlgItemAs<CEdit>(IDC_WATERMARK_TEXT); edit && edit->GetTextEdit())
        edit->GetTextEdit()->setPlaceholderText(LoadLangString("VorelPDF", IDS_DESIGN_WATERMARK_TEXT_HINT));
    for (int id : {IDC_WATERMARK_IMAGE_PATH, IDC_WATERMARK_PDF_PATH})
        if (auto* edit = GetDlgItemAs<CEdit>(id); edit && edit->GetLineEdit())
            edit->GetLineEdit()->setPlaceholderText(LoadLangString("VorelPDF", IDS_DESIGN_NO_SOURCE));

    auto combo = [this](int id, int placeholder) {
        auto* list = new CBrxEdtComboBox(this);
        PlaceOverPlaceholder(list, id, placeholder);
        return list;
    };
    m_pFontList = combo(IDC_WATERMARK_FONT_LIST, IDC_WATERMARK_FONTCOMBO);
    m_pSizeList = combo(IDC_WATERMARK_SIZE_LIST, IDC_WATERMARK_FSIZE);
    m_pUnitList = combo(IDC_WATERMARK_UNIT_LIST, IDC_WATERMARK_UNIT);
    m_pHAlignList = combo(IDC_WATERMARK_H_ALIGN_LIST, IDC_WATERMARK_HALIGN);
    m_pVAlignList = combo(IDC_WATERMARK_V_ALIGN_LIST, IDC_WATERMARK_VALIGN);
    pagedesign::FillFontList(m_pFontList);
    pagedesign::FillSizeList(m_pSizeList);
    // A size typed into the size box takes effect as a chosen one does.
    pagedesign::MakeSizeTypable(m_pSizeList, [this](int) { PushSource(); });
    InitAppearanceControls();
    // The item data is the designer's unit index, not the text id, so PushPosition can pass it on
    // as it is and kUnitIds turns it into a unit for the conversion.
    for (int i = 0; i < 6; ++i)
        m_pUnitList->SetItemData(m_pUnitList->AddString(LoadLangString("VorelPDF", kUnitIds[i])), i);
    for (UINT text : {IDS_LEFT, IDS_CENTER, IDS_RIGHT})
        m_pHAlignList->SetItemData(m_pHAlignList->AddString(LoadLangString("VorelPDF", text)),
                                   m_pHAlignList->GetCount());
    for (UINT text : {IDS_TOP, IDS_CENTER, IDS_BOTTOM})
        m_pVAlignList->SetItemData(m_pVAlignList->AddString(LoadLangString("VorelPDF", text)),
                                   m_pVAlignList->GetCount());

    for (int id : {IDC_WATERMARK_SOURCE_TEXT, IDC_WATERMARK_SOURCE_IMAGE, IDC_WATERMARK_SOURCE_PDF})
        OnControlNotify(id, BN_CLICKED, [this] {
            // SourceType reads the buttons anew in both calls, so the visible controls and the
            // pushed source agree.
            ShowSourceControls();
            PushSource();
        });
    for (int id : {IDC_WATERMARK_TEXT, IDC_WATERMARK_IMAGE_PATH, IDC_WATERMARK_PDF_PATH})
        OnControlNotify(id, EN_CHANGE, [this] { PushSource(); });
    OnControlNotify(IDC_WATERMARK_IMAGE_BROWSE, BN_CLICKED, [this] { OnBrowse(false); });
    OnControlNotify(IDC_WATERMARK_PDF_BROWSE, BN_CLICKED, [this] { OnBrowse(true); });
    OnControlNotify(IDC_WATERMARK_FRONT, BN_CLICKED, [this] { PushPosition(); });
    OnControlNotify(IDC_WATERMARK_BACK, BN_CLICKED, [this] { PushPosition(); });
    // Typing in an offset box waits for a timer, while the arrow buttons below push at once
    // through StepOffset.
    OnControlNotify(IDC_WATERMARK_HORIZONTAL, EN_CHANGE, [this] { OnOffsetTyped(kHorizontalTimer); });
    OnControlNotify(IDC_WATERMARK_VERTICAL, EN_CHANGE, [this] { OnOffsetTyped(kVerticalTimer); });
    OnControlNotify(IDC_WATERMARK_HORIZONTAL_UP, BN_CLICKED, [this] { StepOffset(IDC_WATERMARK_HORIZONTAL, 1); });
    OnControlNotify(IDC_WATERMARK_HORIZONTAL_DOWN, BN_CLICKED, [this] { StepOffset(IDC_WATERMARK_HORIZONTAL, -1); });
    OnControlNotify(IDC_WATERMARK_VERTICAL_UP, BN_CLICKED, [this] { StepOffset(IDC_WATERMARK_VERTICAL, 1); });
    OnControlNotify(IDC_WATERMARK_VERTICAL_DOWN, BN_CLICKED, [this] { StepOffset(IDC_WATERMARK_VERTICAL, -1); });
    OnControlNotify(IDC_WATERMARK_COLOR, BN_CLICKED, [this] { PickColor(IDC_WATERMARK_COLOR); });
    OnControlNotify(IDC_WATERMARK_PAGE_RANGE, BN_CLICKED, [this] {
        // EditPageRange works on the designer directly, so no push follows; a new stamp is made
        // only when it reports a change.
        if (pagedesign::EditPageRange(this, GetDlgItem(IDC_WATERMARK_PAGE_RANGE), m_pDesigner, kWatermarkKind))
            Restamp();
    });
    // The first entry spells out std::pair so that the element type can be deduced; the plain
    // braces after it take that type.
    for (const auto& [id, icon] : {std::pair{int(IDC_WATERMARK_PAGE_RANGE), "pagerange.pdf"},
                                   {int(IDC_DESIGN_MULTIPLE), "mutiple.pdf"},
                                   {int(IDC_WATERMARK_IMAGE_BROWSE), "browes.pdf"},
                                   {int(IDC_WATERMARK_PDF_BROWSE), "browes.pdf"}})
        if (auto* b = GetDlgItemAs<CBrxEdtIconButton>(id))
            b->LoadIcon(SkinPath(QStringLiteral("PageDesigner/") + icon), b->width() - 2, b->height() - 2);
    for (const auto& [id, icon] : {std::pair{int(IDC_WATERMARK_HORIZONTAL_UP), "up_trangle.pdf"},
                                   {int(IDC_WATERMARK_HORIZONTAL_DOWN), "down_trangle.pdf"},
                                   {int(IDC_WATERMARK_VERTICAL_UP), "up_trangle.pdf"},
                                   {int(IDC_WATERMARK_VERTICAL_DOWN), "down_trangle.pdf"}})
        if (auto* b = GetDlgItemAs<CBrxEdtIconButton>(id)) {
            b->SetColors(0xFFFFFF, 0xD8D8D8, 0xC0C0C0);
            b->LoadIcon(SkinPath(QString::fromLatin1(icon)), std::min(12, b->width() - 2),
                        std::min(12, b->height() - 2));
        }
    for (const auto& [box, up] : {std::pair{int(IDC_WATERMARK_HORIZONTAL), int(IDC_WATERMARK_HORIZONTAL_UP)},
                                  {int(IDC_WATERMARK_VERTICAL), int(IDC_WATERMARK_VERTICAL_UP)}})
        if (auto* edit = GetDlgItemAs<CEdit>(box))
            GroupFrames()->Add(edit, GetDlgItem(up), edit->GetLineEdit());
    if (CWnd* b = GetDlgItem(IDC_WATERMARK_PAGE_RANGE))
        b->setToolTip(LoadLangString("VorelPDF", IDS_PAGE_RANGE));
    InitTemplates(QStringLiteral("Watermark"), IDC_WATERMARK_TEMPLAREA);
    OnMessage(WM_COMBO_SELCHANGED, [this](WPARAM id, LPARAM) -> LRESULT {
        // Selections made by code while the dialog is being filled are dropped here, before they
        // could load a template or push half-filled controls.
        if (!m_bReady)
            return 0;
        switch (int(id)) {
        case IDC_DESIGN_TEMPLATE_LIST:
            OnTemplateSelected();
            break;
        // Font and size go with the source because PushSource sets both for a text. Unit and
        // alignment go with the position, and lists not named here belong to the base class.
        case IDC_WATERMARK_FONT_LIST:
        case IDC_WATERMARK_SIZE_LIST:
            PushSource();
            break;
        case IDC_WATERMARK_UNIT_LIST:
        case IDC_WATERMARK_H_ALIGN_LIST:
        case IDC_WATERMARK_V_ALIGN_LIST:
            PushPosition();
            break;
        default:
            OnAppearanceCombo(int(id));
            break;
        }
        return 0;
    });
}

// Reads the designer into a WatermarkTemplate, shows it through the same ShowSettings that
// templates use, then pushes the controls back. After that the designer holds the values as the
// controls round or clamp them.
void CwatermarksettinDlg::LoadFromDesigner()
{
    WatermarkTemplate t;
    const int type = m_pDesigner->GetSourceType(kWatermarkKind);
    // A type that is neither image nor PDF is treated as text, so a source not set yet opens as an
    // empty text.
    t.type = type == kDesignSourceImage || type == kDesignSourcePdf ? type : 0;
    t.text = m_pDesigner->GetSourceText(kWatermarkKind);
    t.fileName = m_pDesigner->GetFileName(kWatermarkKind);
    t.pageIndex = m_pDesigner->GetPageIndex(kWatermarkKind);
    // Stands as the size when GetFont does not supply one.
    float size = 48;
    if (m_pDesigner->GetFont(kWatermarkKind, &size, nullptr, nullptr))
        t.fontName = m_pDesigner->GetFontName(kWatermarkKind);
    t.fontSize = int(size);
    t.textColor = int(pagedesign::FromDesignerColor(m_pDesigner->GetColor(kWatermarkKind)));
    float scale = 1, opacity = 1;
    m_pDesigner->GetAppearance(kWatermarkKind, &scale, &t.rotation, &opacity);
    // The designer works with factors and the controls with percent: 0.5 shows as 50.
    t.relativeScale = scale * 100;
    t.opacity = opacity * 100;
    m_pDesigner->GetPosition(kWatermarkKind, &t.onTop, &t.unit, &t.hAlign, &t.hValue, &t.vAlign, &t.vValue);
    ShowSettings(t);
    SetPdfPageCount(t.type == kDesignSourcePdf ? m_pDesigner->GetSourcePageCount(kWatermarkKind, nullptr) : 0);
    // The designer holds what the dialog shows.
    m_bReady = 1;
    PushSource();
    PushAppearance();
    PushPosition();
    // Back to 0, so notices that arrive before the dialog is declared ready still push nothing.
    m_bReady = 0;
}

// Fills the controls without touching the designer; the caller pushes afterwards. Both
// LoadFromDesigner and ApplyTemplateXml rely on this, so a new setting with a control has to be
// shown here and read back in one of the push methods.
void CwatermarksettinDlg::ShowSettings(const WatermarkTemplate& t)
{
    // Each text set below can raise a change notice, and PushSource would then send a mix of old
    // and new values. The earlier value is put back at the end, so the method works both during
    // loading and in a running dialog.
    const int saved = m_bReady;
    m_bReady = 0;
    CheckDlgButton(IDC_WATERMARK_SOURCE_TEXT, t.type == 0);
    CheckDlgButton(IDC_WATERMARK_SOURCE_IMAGE, t.type == kDesignSourceImage);
    CheckDlgButton(IDC_WATERMARK_SOURCE_PDF, t.type == kDesignSourcePdf);
    // The boxes of the two other sources are emptied, so a later switch does not bring up a text
    // or path from earlier settings.
    SetDlgItemText(IDC_WATERMARK_TEXT, t.type == 0 ? t.text : QString());
    SetDlgItemText(IDC_WATERMARK_IMAGE_PATH, t.type == kDesignSourceImage ? t.fileName : QString());
    SetDlgItemText(IDC_WATERMARK_PDF_PATH, t.type == kDesignSourcePdf ? t.fileName : QString());
    // The page index counts from 0 and the box from 1: index 4 shows as 5.
    SetDlgItemText(IDC_DESIGN_PDF_PAGE, QString::number(t.pageIndex + 1));
    // A face that cannot be selected in the list is put in as text, so its name is not lost from
    // the dialog.
    if (!pagedesign::SelectFace(m_pFontList, t.fontName) && !t.fontName.isEmpty())
        m_pFontList->SetText(t.fontName);
    pagedesign::SelectSize(m_pSizeList, t.fontSize);
    // Only the three colour bytes are kept. m_crColor is the dialog's own copy, which
    // TemplateFromDialog and ApplyTemplateXml read instead of the button.
    m_crColor = COLORREF(t.textColor) & 0xFFFFFF;
    if (auto* color = GetDlgItemAs<CBrxEdtFlatButton>(IDC_WATERMARK_COLOR))
        color->SetColor(m_crColor);
    ShowAppearance(t.relativeScale, t.rotation, t.opacity);
    CheckDlgButton(IDC_WATERMARK_FRONT, t.onTop ? 1 : 0);
    CheckDlgButton(IDC_WATERMARK_BACK, t.onTop ? 0 : 1);
    m_pUnitList->SetCurSel(std::clamp(t.unit, 0, 5));
    m_pHAlignList->SetCurSel(std::clamp(t.hAlign, 0, 2));
    m_pVAlignList->SetCurSel(std::clamp(t.vAlign, 0, 2));
    // Four significant digits: 123.456 shows as 123.5, and the next push sends 123.5. Large values
    // use an exponent, such as 12000 as 1.2e+04, which ParseBoxValue reads back as 12000.
    SetDlgItemText(IDC_WATERMARK_HORIZONTAL, QString::number(double(DesignerToBox(t.hValue, t.unit)), 'g', 4));
    SetDlgItemText(IDC_WATERMARK_VERTICAL, QString::number(double(DesignerToBox(t.vValue, t.unit)), 'g', 4));
    ShowSourceControls();
    m_bReady = saved;
}

// Takes most values from the designer, which the push methods keep up to date; font, size and
// colour come from the dialog. Offsets are therefore stored in the designer's measure, points or a
// fraction, and not as the box shows them.
XmlRoot CwatermarksettinDlg::TemplateFromDialog() const
{
    WatermarkTemplate t;
    const int type = m_pDesigner->GetSourceType(kWatermarkKind);
    t.type = type == kDesignSourceImage || type == kDesignSourcePdf ? type : 0;
    t.text = m_pDesigner->GetSourceText(kWatermarkKind);
    t.fileName = m_pDesigner->GetFileName(kWatermarkKind);
    t.pageIndex = m_pDesigner->GetPageIndex(kWatermarkKind);
    t.fontName = pagedesign::SelectedFace(m_pFontList);
    t.fontSize = pagedesign::SelectedSize(m_pSizeList);
    t.textColor = int(m_crColor);
    float scale = 1, opacity = 1;
    m_pDesigner->GetAppearance(kWatermarkKind, &scale, &t.rotation, &opacity);
    t.relativeScale = scale * 100;
    t.opacity = opacity * 100;
    m_pDesigner->GetPosition(kWatermarkKind, &t.onTop, &t.unit, &t.hAlign, &t.hValue, &t.vAlign, &t.vValue);
    m_pDesigner->GetPageRange(kWatermarkKind, &t.start, &t.end, &t.odd, &t.even);
    m_pDesigner->GetVisibility(kWatermarkKind, &t.onScreen, &t.onPrint);
    t.fixedPrint = m_pDesigner->GetFixedPrint(kWatermarkKind);
    return pagedesign::WatermarkToXml(t);
}

void CwatermarksettinDlg::ApplyTemplateXml(const IPdfEngineXmlElement& root)
{
    const WatermarkTemplate t = pagedesign::WatermarkFromXml(root);
    // Has to come first: it sets m_crColor for the next line and fills the controls that the three
    // pushes read.
    ShowSettings(t);
    m_pDesigner->SetColor(kWatermarkKind, pagedesign::ToDesignerColor(m_crColor));
    // Page range, visibility and fixed print are not among the controls ShowSettings fills, so
    // they go straight from the template to the designer.
    m_pDesigner->SetPageRange(kWatermarkKind, t.start, t.end, t.odd, t.even);
    m_pDesigner->SetVisibility(kWatermarkKind, t.onScreen, t.onPrint);
    m_pDesigner->SetFixedPrint(kWatermarkKind, t.fixedPrint);
    PushSource();
    PushAppearance();
    PushPosition();
}

// With neither the image nor the PDF button checked the source counts as text, so there is a valid
// type in every state of the buttons.
int CwatermarksettinDlg::SourceType() const
{
    if (IsDlgButtonChecked(IDC_WATERMARK_SOURCE_IMAGE))
        return kDesignSourceImage;
    if (IsDlgButtonChecked(IDC_WATERMARK_SOURCE_PDF))
        return kDesignSourcePdf;
    return kDesignSourceText;
}

void CwatermarksettinDlg::ShowSourceControls()
{
    // Each source shows only its own controls, in the one source area.
    const int type = SourceType();
    // Pairs each control with the one source type it is shown for. The thumbnail serves both image
    // and PDF, so it is handled after the loop.
    const std::pair<int, int> panels[] = {
        {IDC_WATERMARK_TEXT, kDesignSourceText},        {IDC_WATERMARK_FONT_LIST, kDesignSourceText},
        {IDC_WATERMARK_SIZE_LIST, kDesignSourceText},   {IDC_WATERMARK_COLOR, kDesignSourceText},
        {IDC_WATERMARK_IMAGE_PATH, kDesignSourceImage}, {IDC_WATERMARK_IMAGE_BROWSE, kDesignSourceImage},
        {IDC_WATERMARK_PDF_PATH, kDesignSourcePdf},     {IDC_WATERMARK_PDF_BROWSE, kDesignSourcePdf},
        {IDC_DESIGN_PDF_PAGE, kDesignSourcePdf},        {IDC_DESIGN_PDF_PAGE_COUNT, kDesignSourcePdf},
    };
    for (const auto& [id, shownFor] : panels)
        if (CWnd* w = GetDlgItem(id))
            w->setVisible(shownFor == type);
    if (CWnd* thumbnail = GetDlgItem(IDC_DESIGN_SOURCE_THUMBNAIL))
        thumbnail->setVisible(type != kDesignSourceText);
}

// Sends the whole source each time, whichever control changed: the text with its font, or the file
// with its password and page.
void CwatermarksettinDlg::PushSource()
{
    if (!m_bReady)
        return;
    const int type = SourceType();
    if (type == kDesignSourceText) {
        // The file chosen before keeps its password here, for a switch back to it.
        if (!m_pDesigner->GetFileName(kWatermarkKind).isEmpty()) {
            m_keptSourcePath = m_pDesigner->GetFileName(kWatermarkKind);
            m_keptSourcePassword = m_pDesigner->GetSourcePassword(kWatermarkKind);
        }
        m_pDesigner->SetSource(kWatermarkKind, type, GetDlgItemText(IDC_WATERMARK_TEXT), QString(), QByteArray(), 0);
        m_pDesigner->SetFont(kWatermarkKind, pagedesign::SelectedFace(m_pFontList),
                             float(pagedesign::SelectedSize(m_pSizeList)), 0, 0);
    } else {
        const QString path =
            GetDlgItemText(type == kDesignSourceImage ? IDC_WATERMARK_IMAGE_PATH : IDC_WATERMARK_PDF_PATH).trimmed();
        // toInt gives 0 for text that is no number, so "", "abc" and "0" all lead to index 0,
        // while "5" leads to 4.
        const int page = std::max(1, GetDlgItemText(IDC_DESIGN_PDF_PAGE).trimmed().toInt()) - 1;
        // The password given for this file when it was chosen is kept while the file stays.
        const QByteArray password = path == m_pDesigner->GetFileName(kWatermarkKind)
                                        ? m_pDesigner->GetSourcePassword(kWatermarkKind)
                                    : path == m_keptSourcePath ? m_keptSourcePassword
                                                               : QByteArray();
        // The password had to be looked up before this call, which replaces the file name and
        // password it was compared with and taken from. An image has no pages, so its index is 0.
        m_pDesigner->SetSource(kWatermarkKind, type, QString(), path, password, type == kDesignSourcePdf ? page : 0);
    }
    Restamp();
}

// Lets the user choose a file for one source type. A cancelled choice, a name of the other type or
// a file that UseSourceFile turns down leaves the boxes as they were.
void CwatermarksettinDlg::OnBrowse(bool pdf)
{
    const QString path = pagedesign::AskSourceFile(this, !pdf, pdf);
    int count = PdfPageCount();
    if (path.isEmpty() || pagedesign::IsPdfSourceName(path) != pdf ||
        !pagedesign::UseSourceFile(this, m_pDesigner, kWatermarkKind, path, &count))
        return;
    const int saved = m_bReady;
    // UseSourceFile has already been given the designer, so the boxes only have to follow. With
    // notices active, the new path would be pushed together with the page number of the previous
    // file.
    m_bReady = 0;
    SetDlgItemText(pdf ? IDC_WATERMARK_PDF_PATH : IDC_WATERMARK_IMAGE_PATH, path);
    if (pdf) {
        SetDlgItemText(IDC_DESIGN_PDF_PAGE, QStringLiteral("1"));
        SetPdfPageCount(count);
    }
    m_bReady = saved;
    Restamp();
}

// Reads every position control and sets them in one call, so a change of any one sends them all.
// Changing the unit does not convert the box text: "2" goes from 2 inches, 144 points, to 2 cm,
// about 56.7 points.
void CwatermarksettinDlg::PushPosition()
{
    if (!m_bReady)
        return;
    const int unit = std::clamp(SelectedData(m_pUnitList, 0), 0, 5);
    const float h = BoxToDesigner(ParseBoxValue(GetDlgItemText(IDC_WATERMARK_HORIZONTAL)), unit);
    const float v = BoxToDesigner(ParseBoxValue(GetDlgItemText(IDC_WATERMARK_VERTICAL)), unit);
    m_pDesigner->SetPosition(kWatermarkKind, IsDlgButtonChecked(IDC_WATERMARK_BACK) ? 0 : 1, unit,
                             SelectedData(m_pHAlignList, 1), h, SelectedData(m_pVAlignList, 1), v);
    Restamp();
}

void CwatermarksettinDlg::OnOffsetTyped(int timer)
{
    if (m_bReady)
        SetTimer(timer, kTypingDelayMs);
}

// Either timer pushes both offsets; the id only decides which box is tested for being empty.
void CwatermarksettinDlg::OnTimer(UINT_PTR id)
{
    if (id != kHorizontalTimer && id != kVerticalTimer)
        return CPageDesignAppearanceDialog::OnTimer(id);
    // Stopped first, so one pause in typing leads to one push and not to a repeating one.
    KillTimer(id);
    // An empty box waits for a number.
    if (!GetDlgItemText(id == kHorizontalTimer ? IDC_WATERMARK_HORIZONTAL : IDC_WATERMARK_VERTICAL).trimmed().isEmpty())
        PushPosition();
}

// Adds one whole unit of the current measure, up or down, and leaves an empty box alone. "1.25"
// stepped up shows "2.25", and "3" stepped down shows "2" without decimals.
void CwatermarksettinDlg::StepOffset(int box, int delta)
{
    const QString text = GetDlgItemText(box).trimmed();
    if (text.isEmpty())
        return;
    const double value = double(ParseBoxValue(text)) + delta;
    const int saved = m_bReady;
    // Keeps the new text from starting the typing timer through OnOffsetTyped.
    m_bReady = 0;
    SetDlgItemText(box, value == std::floor(value) ? QString::number(qint64(value)) : QString::number(value, 'f', 2));
    m_bReady = saved;
    // The push below sends the new value now, so a timer still waiting from earlier typing would
    // only repeat it.
    KillTimer(box == IDC_WATERMARK_HORIZONTAL ? kHorizontalTimer : kVerticalTimer);
    PushPosition();
}

// Brings the designer up to date, then checks it, so the checks apply to the values last typed.
// Either check can stop the closing, and the user goes on with the dialog as it stands.
void CwatermarksettinDlg::OnOK()
{
    // Numbers still waiting for their timers are taken first.
    TakePendingPdfPage();
    for (UINT_PTR timer : {kHorizontalTimer, kVerticalTimer})
        if (KillTimer(timer))
            PushPosition();
    // Nothing is stamped that cannot be drawn: an empty text or a source that does not load keeps
    // the dialog open with a message.
    if (!m_pDesigner->HasContent(kWatermarkKind)) {
        MessageBox(this, LoadLangString("VorelPDF", IDS_DESIGN_WATERMARK_NO_SOURCE), QString(), MB_OK | MB_ICONWARNING);
        return;
    }
    // An empty string means there is no problem; otherwise the text is shown as the reason for
    // staying open.
    if (const QString problem = pagedesign::SourceProblem(m_pDesigner, kWatermarkKind); !problem.isEmpty()) {
        MessageBox(this, problem, QString(), MB_OK | MB_ICONWARNING);
        return;
    }
    CPageDesignDialog::OnOK();
}

#include "moc_WatermarkDlg.cpp"
