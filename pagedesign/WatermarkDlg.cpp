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
constexpr int kRotations[][2] = {{1308, 0}, {1307, 45}, {1309, -45}, {1311, -90}};
constexpr int kScales[] = {50, 70, 75, 100, 125, 150, 200, 300, 500};
constexpr int kOpacities[] = {0, 10, 25, 50, 75, 100};
// The unit list's entries by index (the designer's unit index): inches, percent, cm, mm, picas, points.
constexpr int kUnitIds[] = {kUnitInches, kUnitPercent, kUnitCentimeters, kUnitMillimeters, kUnitPicas, kUnitPoints};

void FillPercentList(CBrxEdtComboBox* list, const int* values, int count, int selected)
{
    for (int i = 0; i < count; ++i) {
        list->SetItemData(list->AddString(QString::number(values[i]) + "%"), values[i]);
        if (values[i] == selected)
            list->SetCurSel(i);
    }
}

int SelectedData(const CBrxEdtComboBox* list, int fallback)
{
    const CBrxEdtComboItem* item = list ? list->GetSelectedItem() : nullptr;
    return item ? list->GetItemData(item) : fallback;
}

void SelectData(CBrxEdtComboBox* list, int data)
{
    for (int i = 0; i < list->GetCount(); ++i)
        if (list->GetItemData(list->GetItem(i)) == data)
            list->SetCurSel(i);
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
    : CPageDesignDialog(IDD, designer, kKind, {34076, 34424, 34076}, update, 0, parent)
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
    m_pScaleList = combo(kScaleList, 1568);
    m_pOpacityList = combo(kOpacityList, 1386);
    m_pUnitList = combo(kUnitList, 1586);
    m_pHAlignList = combo(kHAlignList, 1577);
    m_pVAlignList = combo(kVAlignList, 1578);
    pagedesign::FillFontList(m_pFontList);
    pagedesign::FillSizeList(m_pSizeList);
    FillPercentList(m_pScaleList, kScales, int(std::size(kScales)), 100);
    FillPercentList(m_pOpacityList, kOpacities, int(std::size(kOpacities)), 100);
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
    for (int id : {kText, kImagePath, kPdfPath, kPdfPage})
        OnControlNotify(id, EN_CHANGE, [this] { PushSource(); });
    OnControlNotify(kImageBrowse, BN_CLICKED, [this] { OnBrowse(false); });
    OnControlNotify(kPdfBrowse, BN_CLICKED, [this] { OnBrowse(true); });
    for (const auto& r : kRotations)
        OnControlNotify(r[0], BN_CLICKED, [this] { PushAppearance(); });
    OnControlNotify(1312, BN_CLICKED, [this] { PushAppearance(); });
    OnControlNotify(kCustomRotation, EN_CHANGE, [this] { PushAppearance(); });
    OnControlNotify(kFront, BN_CLICKED, [this] { PushPosition(); });
    OnControlNotify(kBack, BN_CLICKED, [this] { PushPosition(); });
    OnControlNotify(kHorizontal, EN_CHANGE, [this] { PushPosition(); });
    OnControlNotify(kVertical, EN_CHANGE, [this] { PushPosition(); });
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
    if (CWnd* b = GetDlgItem(kPageRange))
        b->setToolTip(LoadLangString("VorelPDF", 34408));
    // Applying the design to many files needs the batch tool, which this program does not have.
    if (CWnd* multiple = GetDlgItem(kMultiple))
        multiple->setEnabled(false);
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
        case kScaleList:
        case kOpacityList:
            PushAppearance();
            break;
        case kUnitList:
        case kHAlignList:
        case kVAlignList:
            PushPosition();
            break;
        default:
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
    SelectData(m_pScaleList, int(std::lround(t.relativeScale)));
    m_pScaleList->SetText(QString::number(std::lround(t.relativeScale)) + "%");
    SelectData(m_pOpacityList, int(std::lround(t.opacity)));
    m_pOpacityList->SetText(QString::number(std::lround(t.opacity)) + "%");
    bool preset = false;
    for (const auto& r : kRotations) {
        const bool match = float(r[1]) == t.rotation;
        CheckDlgButton(r[0], match ? 1 : 0);
        preset = preset || match;
    }
    CheckDlgButton(1312, preset ? 0 : 1);
    SetDlgItemText(kCustomRotation, QString::number(int(t.rotation)));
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

void CwatermarksettinDlg::ResetToDefaults()
{
    WatermarkTemplate t;
    t.textColor = int(RGB(128, 128, 128));
    ShowSettings(t);
    m_pDesigner->SetColor(kKind, pagedesign::ToDesignerColor(m_crColor));
    m_pDesigner->SetPageRange(kKind, -1, -1, 1, 1);
    m_pDesigner->SetVisibility(kKind, 1, 1);
    m_pDesigner->SetFixedPrint(kKind, 0);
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
    const int type = SourceType();
    for (int id : {int(kText), int(kFontList), int(kSizeList), int(kColor)})
        if (CWnd* w = GetDlgItem(id))
            w->setEnabled(type == kDesignSourceText);
    for (int id : {kImagePath, kImageBrowse})
        if (CWnd* w = GetDlgItem(id))
            w->setEnabled(type == kDesignSourceImage);
    for (int id : {kPdfPath, kPdfBrowse, kPdfPage})
        if (CWnd* w = GetDlgItem(id))
            w->setEnabled(type == kDesignSourcePdf);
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
    if (path.isEmpty() || pagedesign::IsPdfSourceName(path) != pdf ||
        !pagedesign::UseSourceFile(this, m_pDesigner, kKind, path, nullptr))
        return;
    const int saved = m_bReady;
    m_bReady = 0;
    SetDlgItemText(pdf ? kPdfPath : kImagePath, path);
    if (pdf)
        SetDlgItemText(kPdfPage, QStringLiteral("1"));
    m_bReady = saved;
    Restamp();
}

void CwatermarksettinDlg::PushAppearance()
{
    if (!m_bReady)
        return;
    int rotation = 0;
    if (IsDlgButtonChecked(1312))
        rotation = std::clamp(GetDlgItemText(kCustomRotation).remove(QChar(0xB0)).trimmed().toInt(), -360, 360);
    else
        for (const auto& r : kRotations)
            if (IsDlgButtonChecked(r[0]))
                rotation = r[1];
    if (CWnd* custom = GetDlgItem(kCustomRotation))
        custom->setEnabled(IsDlgButtonChecked(1312) != 0);
    const int scale = std::clamp(SelectedData(m_pScaleList, 100), 1, 500);
    const int opacity = std::clamp(SelectedData(m_pOpacityList, 100), 0, 100);
    m_pDesigner->SetAppearance(kKind, scale / 100.0f, float(rotation), opacity / 100.0f);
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

void CwatermarksettinDlg::OnOK()
{
    // Nothing is stamped that cannot be drawn: an empty text or a source that does not load keeps
    // the dialog open with a message.
    if (!m_pDesigner->HasContent(kKind)) {
        MessageBox(this, LoadLangString("VorelPDF", 34422), QString(), MB_OK | MB_ICONWARNING);
        return;
    }
    QString reason;
    if (!m_pDesigner->CheckSource(kKind, &reason)) {
        QString text = LoadLangString("VorelPDF", 34423);
        text.replace(QStringLiteral("%s"), reason);
        MessageBox(this, text, QString(), MB_OK | MB_ICONWARNING);
        return;
    }
    CPageDesignDialog::OnOK();
}
