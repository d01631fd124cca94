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

constexpr int kKind = kDesignWatermark;
constexpr UINT_PTR kHorizontalTimer = 2;
constexpr UINT_PTR kVerticalTimer = 3;
constexpr UINT kTypingDelayMs = 500;
// The unit list's entries by index (the designer's unit index): inches, percent, cm, mm, picas, points.
constexpr int kUnitIds[] = {kUnitInches, kUnitPercent, kUnitCentimeters, kUnitMillimeters, kUnitPicas, kUnitPoints};

int SelectedData(const CBrxEdtComboBox* list, int fallback)
{
    const CBrxEdtComboItem* item = list ? list->GetSelectedItem() : nullptr;
    return item ? list->GetItemData(item) : fallback;
}

// An offset box in the unit's measure to the designer's: points, or a fraction for percent.
float BoxToDesigner(float value, int unit)
{
    if (unit == 1)
        return std::isfinite(value) ? value / 100 : 0.0f;
    return ConvertUnit(value, kUnitPoints, kUnitIds[std::clamp(unit, 0, 5)]);
}

float DesignerToBox(float value, int unit)
{
    if (unit == 1)
        return value * 100;
    return ConvertUnit(value, kUnitIds[std::clamp(unit, 0, 5)], kUnitPoints);
}

} // namespace

CwatermarksettinDlg::CwatermarksettinDlg(IPdfEnginePageDesigner* designer, int update, CWnd* parent)
    : CPageDesignAppearanceDialog(IDD, designer, kKind, {34076, 34424, 34076}, update, 0, parent)
{
}

CwatermarksettinDlg::~CwatermarksettinDlg() = default;

void CwatermarksettinDlg::InitDesignControls()
{
    InitControls();
    LoadFromDesigner();
}

void CwatermarksettinDlg::InitControls()
{
    SetPaintedAreas({1533}, {1538, 1478, 1479, 1490});
    for (int id : {1600, 1603, 1606})
        if (CWnd* w = GetDlgItem(id))
            w->setFont(m_labelFont);
    if (auto* edit = GetDlgItemAs<CEdit>(kText); edit && edit->GetTextEdit())
        edit->GetTextEdit()->setPlaceholderText(LoadLangString("VorelPDF", 34307));
    for (int id : {kImagePath, kPdfPath})
        if (auto* edit = GetDlgItemAs<CEdit>(id); edit && edit->GetLineEdit())
            edit->GetLineEdit()->setPlaceholderText(LoadLangString("VorelPDF", 34306));

    auto combo = [this](int id, int placeholder) {
        auto* list = new CBrxEdtComboBox(this);
        PlaceOverPlaceholder(list, id, placeholder);
        return list;
    };
    m_pFontList = combo(kFontList, 1574);
    m_pSizeList = combo(kSizeList, 1575);
    m_pUnitList = combo(kUnitList, 1586);
    m_pHAlignList = combo(kHAlignList, 1577);
    m_pVAlignList = combo(kVAlignList, 1578);
    pagedesign::FillFontList(m_pFontList);
    pagedesign::FillSizeList(m_pSizeList);
    InitAppearanceControls();
    for (int i = 0; i < 6; ++i)
        m_pUnitList->SetItemData(m_pUnitList->AddString(LoadLangString("VorelPDF", kUnitIds[i])), i);
    for (UINT text : {34071u, 34069u, 34072u})
        m_pHAlignList->SetItemData(m_pHAlignList->AddString(LoadLangString("VorelPDF", text)),
                                   m_pHAlignList->GetCount());
    for (UINT text : {34068u, 34069u, 34070u})
        m_pVAlignList->SetItemData(m_pVAlignList->AddString(LoadLangString("VorelPDF", text)),
                                   m_pVAlignList->GetCount());

    for (int id : {kSourceText, kSourceImage, kSourcePdf})
        OnControlNotify(id, BN_CLICKED, [this] {
            ShowSourceControls();
            PushSource();
        });
    for (int id : {kText, kImagePath, kPdfPath})
        OnControlNotify(id, EN_CHANGE, [this] { PushSource(); });
    OnControlNotify(kImageBrowse, BN_CLICKED, [this] { OnBrowse(false); });
    OnControlNotify(kPdfBrowse, BN_CLICKED, [this] { OnBrowse(true); });
    OnControlNotify(kFront, BN_CLICKED, [this] { PushPosition(); });
    OnControlNotify(kBack, BN_CLICKED, [this] { PushPosition(); });
    OnControlNotify(kHorizontal, EN_CHANGE, [this] { OnOffsetTyped(kHorizontalTimer); });
    OnControlNotify(kVertical, EN_CHANGE, [this] { OnOffsetTyped(kVerticalTimer); });
    OnControlNotify(kHorizontalUp, BN_CLICKED, [this] { StepOffset(kHorizontal, 1); });
    OnControlNotify(kHorizontalDown, BN_CLICKED, [this] { StepOffset(kHorizontal, -1); });
    OnControlNotify(kVerticalUp, BN_CLICKED, [this] { StepOffset(kVertical, 1); });
    OnControlNotify(kVerticalDown, BN_CLICKED, [this] { StepOffset(kVertical, -1); });
    OnControlNotify(kColor, BN_CLICKED, [this] { PickColor(kColor); });
    OnControlNotify(kPageRange, BN_CLICKED, [this] {
        if (pagedesign::EditPageRange(this, GetDlgItem(kPageRange), m_pDesigner, kKind))
            Restamp();
    });
    for (const auto& [id, icon] : {std::pair{int(kPageRange), "pagerange.pdf"},
                                   {int(kMultiple), "mutiple.pdf"},
                                   {int(kImageBrowse), "browes.pdf"},
                                   {int(kPdfBrowse), "browes.pdf"}})
        if (auto* b = GetDlgItemAs<CBrxEdtIconButton>(id))
            b->LoadIcon(SkinPath(QStringLiteral("PageDesigner/") + icon), b->width() - 2, b->height() - 2);
    for (const auto& [id, icon] : {std::pair{int(kHorizontalUp), "up_trangle.pdf"},
                                   {int(kHorizontalDown), "down_trangle.pdf"},
                                   {int(kVerticalUp), "up_trangle.pdf"},
                                   {int(kVerticalDown), "down_trangle.pdf"}})
        if (auto* b = GetDlgItemAs<CBrxEdtIconButton>(id)) {
            b->SetColors(0xFFFFFF, 0xD8D8D8, 0xC0C0C0);
            b->LoadIcon(SkinPath(QString::fromLatin1(icon)), std::min(12, b->width() - 2),
                        std::min(12, b->height() - 2));
        }
    for (const auto& [box, up] : {std::pair{int(kHorizontal), int(kHorizontalUp)}, {int(kVertical), int(kVerticalUp)}})
        if (auto* edit = GetDlgItemAs<CEdit>(box))
            GroupFrames()->Add(edit, GetDlgItem(up), edit->GetLineEdit());
    if (CWnd* b = GetDlgItem(kPageRange))
        b->setToolTip(LoadLangString("VorelPDF", 34408));
    InitTemplates(QStringLiteral("Watermark"), 1546);
    OnMessage(WM_COMBO_SELCHANGED, [this](WPARAM id, LPARAM) -> LRESULT {
        if (!m_bReady)
            return 0;
        switch (int(id)) {
        case kTemplateListId:
            OnTemplateSelected();
            break;
        case kFontList:
        case kSizeList:
            PushSource();
            break;
        case kUnitList:
        case kHAlignList:
        case kVAlignList:
            PushPosition();
            break;
        default:
            OnAppearanceCombo(int(id));
            break;
        }
        return 0;
    });
}

void CwatermarksettinDlg::LoadFromDesigner()
{
    WatermarkTemplate t;
    const int type = m_pDesigner->GetSourceType(kKind);
    t.type = type == kDesignSourceImage || type == kDesignSourcePdf ? type : 0;
    t.text = m_pDesigner->GetSourceText(kKind);
    t.fileName = m_pDesigner->GetFileName(kKind);
    t.pageIndex = m_pDesigner->GetPageIndex(kKind);
    float size = 48;
    if (m_pDesigner->GetFont(kKind, &size, nullptr, nullptr))
        t.fontName = m_pDesigner->GetFontName(kKind);
    t.fontSize = int(size);
    t.textColor = int(pagedesign::FromDesignerColor(m_pDesigner->GetColor(kKind)));
    float scale = 1, opacity = 1;
    m_pDesigner->GetAppearance(kKind, &scale, &t.rotation, &opacity);
    t.relativeScale = scale * 100;
    t.opacity = opacity * 100;
    m_pDesigner->GetPosition(kKind, &t.onTop, &t.unit, &t.hAlign, &t.hValue, &t.vAlign, &t.vValue);
    ShowSettings(t);
    SetPdfPageCount(t.type == kDesignSourcePdf ? m_pDesigner->GetSourcePageCount(kKind, nullptr) : 0);
    // The designer holds what the dialog shows.
    m_bReady = 1;
    PushSource();
    PushAppearance();
    PushPosition();
    m_bReady = 0;
}

void CwatermarksettinDlg::ShowSettings(const WatermarkTemplate& t)
{
    const int saved = m_bReady;
    m_bReady = 0;
    CheckDlgButton(kSourceText, t.type == 0);
    CheckDlgButton(kSourceImage, t.type == kDesignSourceImage);
    CheckDlgButton(kSourcePdf, t.type == kDesignSourcePdf);
    SetDlgItemText(kText, t.type == 0 ? t.text : QString());
    SetDlgItemText(kImagePath, t.type == kDesignSourceImage ? t.fileName : QString());
    SetDlgItemText(kPdfPath, t.type == kDesignSourcePdf ? t.fileName : QString());
    SetDlgItemText(kPdfPage, QString::number(t.pageIndex + 1));
    if (!pagedesign::SelectFace(m_pFontList, t.fontName) && !t.fontName.isEmpty())
        m_pFontList->SetText(t.fontName);
    pagedesign::SelectSize(m_pSizeList, t.fontSize);
    m_crColor = COLORREF(t.textColor) & 0xFFFFFF;
    if (auto* color = GetDlgItemAs<CBrxEdtFlatButton>(kColor))
        color->SetColor(m_crColor);
    ShowAppearance(t.relativeScale, t.rotation, t.opacity);
    CheckDlgButton(kFront, t.onTop ? 1 : 0);
    CheckDlgButton(kBack, t.onTop ? 0 : 1);
    m_pUnitList->SetCurSel(std::clamp(t.unit, 0, 5));
    m_pHAlignList->SetCurSel(std::clamp(t.hAlign, 0, 2));
    m_pVAlignList->SetCurSel(std::clamp(t.vAlign, 0, 2));
    SetDlgItemText(kHorizontal, QString::number(double(DesignerToBox(t.hValue, t.unit)), 'g', 4));
    SetDlgItemText(kVertical, QString::number(double(DesignerToBox(t.vValue, t.unit)), 'g', 4));
    ShowSourceControls();
    m_bReady = saved;
}

XmlRoot CwatermarksettinDlg::TemplateFromDialog() const
{
    WatermarkTemplate t;
    const int type = m_pDesigner->GetSourceType(kKind);
    t.type = type == kDesignSourceImage || type == kDesignSourcePdf ? type : 0;
    t.text = m_pDesigner->GetSourceText(kKind);
    t.fileName = m_pDesigner->GetFileName(kKind);
    t.pageIndex = m_pDesigner->GetPageIndex(kKind);
    t.fontName = pagedesign::SelectedFace(m_pFontList);
    t.fontSize = pagedesign::SelectedSize(m_pSizeList);
    t.textColor = int(m_crColor);
    float scale = 1, opacity = 1;
    m_pDesigner->GetAppearance(kKind, &scale, &t.rotation, &opacity);
    t.relativeScale = scale * 100;
    t.opacity = opacity * 100;
    m_pDesigner->GetPosition(kKind, &t.onTop, &t.unit, &t.hAlign, &t.hValue, &t.vAlign, &t.vValue);
    m_pDesigner->GetPageRange(kKind, &t.start, &t.end, &t.odd, &t.even);
    m_pDesigner->GetVisibility(kKind, &t.onScreen, &t.onPrint);
    t.fixedPrint = m_pDesigner->GetFixedPrint(kKind);
    return pagedesign::WatermarkToXml(t);
}

void CwatermarksettinDlg::ApplyTemplateXml(const IPdfEngineXmlElement& root)
{
    const WatermarkTemplate t = pagedesign::WatermarkFromXml(root);
    ShowSettings(t);
    m_pDesigner->SetColor(kKind, pagedesign::ToDesignerColor(m_crColor));
    m_pDesigner->SetPageRange(kKind, t.start, t.end, t.odd, t.even);
    m_pDesigner->SetVisibility(kKind, t.onScreen, t.onPrint);
    m_pDesigner->SetFixedPrint(kKind, t.fixedPrint);
    PushSource();
    PushAppearance();
    PushPosition();
}

int CwatermarksettinDlg::SourceType() const
{
    if (IsDlgButtonChecked(kSourceImage))
        return kDesignSourceImage;
    if (IsDlgButtonChecked(kSourcePdf))
        return kDesignSourcePdf;
    return kDesignSourceText;
}

void CwatermarksettinDlg::ShowSourceControls()
{
    // Each source shows only its own controls, in the one source area.
    const int type = SourceType();
    const std::pair<int, int> panels[] = {
        {kText, kDesignSourceText},        {kFontList, kDesignSourceText},   {kSizeList, kDesignSourceText},
        {kColor, kDesignSourceText},       {kImagePath, kDesignSourceImage}, {kImageBrowse, kDesignSourceImage},
        {kPdfPath, kDesignSourcePdf},      {kPdfBrowse, kDesignSourcePdf},   {kPdfPage, kDesignSourcePdf},
        {kPdfPageCount, kDesignSourcePdf},
    };
    for (const auto& [id, shownFor] : panels)
        if (CWnd* w = GetDlgItem(id))
            w->setVisible(shownFor == type);
    if (CWnd* thumbnail = GetDlgItem(kSourceThumbnailId))
        thumbnail->setVisible(type != kDesignSourceText);
}

void CwatermarksettinDlg::PushSource()
{
    if (!m_bReady)
        return;
    const int type = SourceType();
    if (type == kDesignSourceText) {
        m_pDesigner->SetSource(kKind, type, GetDlgItemText(kText), QString(), QByteArray(), 0);
        m_pDesigner->SetFont(kKind, pagedesign::SelectedFace(m_pFontList), float(pagedesign::SelectedSize(m_pSizeList)),
                             0, 0);
    } else {
        const QString path = GetDlgItemText(type == kDesignSourceImage ? kImagePath : kPdfPath).trimmed();
        const int page = std::max(1, GetDlgItemText(kPdfPage).trimmed().toInt()) - 1;
        // The password given for this file when it was chosen is kept while the file stays.
        const QByteArray password =
            path == m_pDesigner->GetFileName(kKind) ? m_pDesigner->GetSourcePassword(kKind) : QByteArray();
        m_pDesigner->SetSource(kKind, type, QString(), path, password, type == kDesignSourcePdf ? page : 0);
    }
    Restamp();
}

void CwatermarksettinDlg::OnBrowse(bool pdf)
{
    const QString path = pagedesign::AskSourceFile(this, !pdf, pdf);
    int count = PdfPageCount();
    if (path.isEmpty() || pagedesign::IsPdfSourceName(path) != pdf ||
        !pagedesign::UseSourceFile(this, m_pDesigner, kKind, path, &count))
        return;
    const int saved = m_bReady;
    m_bReady = 0;
    SetDlgItemText(pdf ? kPdfPath : kImagePath, path);
    if (pdf) {
        SetDlgItemText(kPdfPage, QStringLiteral("1"));
        SetPdfPageCount(count);
    }
    m_bReady = saved;
    Restamp();
}

void CwatermarksettinDlg::PushPosition()
{
    if (!m_bReady)
        return;
    const int unit = std::clamp(SelectedData(m_pUnitList, 0), 0, 5);
    const float h = BoxToDesigner(ParseBoxValue(GetDlgItemText(kHorizontal)), unit);
    const float v = BoxToDesigner(ParseBoxValue(GetDlgItemText(kVertical)), unit);
    m_pDesigner->SetPosition(kKind, IsDlgButtonChecked(kBack) ? 0 : 1, unit, SelectedData(m_pHAlignList, 1), h,
                             SelectedData(m_pVAlignList, 1), v);
    Restamp();
}

void CwatermarksettinDlg::OnOffsetTyped(int timer)
{
    if (m_bReady)
        SetTimer(timer, kTypingDelayMs);
}

void CwatermarksettinDlg::OnTimer(UINT_PTR id)
{
    if (id != kHorizontalTimer && id != kVerticalTimer)
        return CPageDesignAppearanceDialog::OnTimer(id);
    KillTimer(id);
    // An empty box waits for a number.
    if (!GetDlgItemText(id == kHorizontalTimer ? kHorizontal : kVertical).trimmed().isEmpty())
        PushPosition();
}

void CwatermarksettinDlg::StepOffset(int box, int delta)
{
    const QString text = GetDlgItemText(box).trimmed();
    if (text.isEmpty())
        return;
    const double value = double(ParseBoxValue(text)) + delta;
    const int saved = m_bReady;
    m_bReady = 0;
    SetDlgItemText(box, value == std::floor(value) ? QString::number(qint64(value)) : QString::number(value, 'f', 2));
    m_bReady = saved;
    KillTimer(box == kHorizontal ? kHorizontalTimer : kVerticalTimer);
    PushPosition();
}

void CwatermarksettinDlg::OnOK()
{
    // Numbers still waiting for their timers are taken first.
    TakePendingPdfPage();
    for (UINT_PTR timer : {kHorizontalTimer, kVerticalTimer})
        if (KillTimer(timer))
            PushPosition();
    // Nothing is stamped that cannot be drawn: an empty text or a source that does not load keeps
    // the dialog open with a message.
    if (!m_pDesigner->HasContent(kKind)) {
        MessageBox(this, LoadLangString("VorelPDF", 34422), QString(), MB_OK | MB_ICONWARNING);
        return;
    }
    if (const QString problem = pagedesign::SourceProblem(m_pDesigner, kKind); !problem.isEmpty()) {
        MessageBox(this, problem, QString(), MB_OK | MB_ICONWARNING);
        return;
    }
    CPageDesignDialog::OnOK();
}
