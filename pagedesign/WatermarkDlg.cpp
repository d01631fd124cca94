#include "pagedesign/WatermarkDlg.h"

#include "app/Language.h"
#include "engine/PdfDocument.h"
#include "engine/PdfPageDesigner.h"
#include "pagedesign/DynamicPreviewWnd.h"
#include "pagedesign/PageDesignControls.h"
#include "pagedesign/PageDesignUnits.h"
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
    for (const auto& [id, icon] : {std::pair{int(kPageRange), "pagerange.pdf"}, {int(kMultiple), "mutiple.pdf"}})
        if (auto* b = GetDlgItemAs<CBrxEdtIconButton>(id))
            b->LoadIcon(SkinPath(QStringLiteral("PageDesigner/") + icon), b->width() - 2, b->height() - 2);
    if (CWnd* b = GetDlgItem(kPageRange))
        b->setToolTip(LoadLangString("VorelPDF", 34408));
    // Applying the design to many files needs the batch tool, which this program does not have.
    if (CWnd* multiple = GetDlgItem(kMultiple))
        multiple->setEnabled(false);
    OnMessage(WM_COMBO_SELCHANGED, [this](WPARAM id, LPARAM) -> LRESULT {
        if (!m_bReady)
            return 0;
        switch (int(id)) {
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
    const int type = m_pDesigner->GetSourceType(kKind);
    CheckDlgButton(kSourceText, type != kDesignSourceImage && type != kDesignSourcePdf);
    CheckDlgButton(kSourceImage, type == kDesignSourceImage);
    CheckDlgButton(kSourcePdf, type == kDesignSourcePdf);
    if (type == kDesignSourceText)
        SetDlgItemText(kText, m_pDesigner->GetSourceText(kKind));
    else if (type == kDesignSourceImage)
        SetDlgItemText(kImagePath, m_pDesigner->GetFileName(kKind));
    else if (type == kDesignSourcePdf) {
        SetDlgItemText(kPdfPath, m_pDesigner->GetFileName(kKind));
        SetDlgItemText(kPdfPage, QString::number(m_pDesigner->GetPageIndex(kKind) + 1));
    }
    float size = 48;
    if (m_pDesigner->GetFont(kKind, &size, nullptr, nullptr)) {
        pagedesign::SelectFace(m_pFontList, m_pDesigner->GetFontName(kKind));
        pagedesign::SelectSize(m_pSizeList, int(size));
    } else {
        pagedesign::SelectSize(m_pSizeList, 48);
    }
    m_crColor = pagedesign::FromDesignerColor(m_pDesigner->GetColor(kKind));
    if (auto* color = GetDlgItemAs<CBrxEdtFlatButton>(kColor))
        color->SetColor(m_crColor);

    float scale = 1, rotation = 0, opacity = 1;
    m_pDesigner->GetAppearance(kKind, &scale, &rotation, &opacity);
    SelectData(m_pScaleList, int(std::lround(scale * 100)));
    m_pScaleList->SetText(QString::number(std::lround(scale * 100)) + "%");
    SelectData(m_pOpacityList, int(std::lround(opacity * 100)));
    m_pOpacityList->SetText(QString::number(std::lround(opacity * 100)) + "%");
    bool preset = false;
    for (const auto& r : kRotations)
        if (float(r[1]) == rotation) {
            CheckDlgButton(r[0], 1);
            preset = true;
        }
    CheckDlgButton(1312, preset ? 0 : 1);
    SetDlgItemText(kCustomRotation, QString::number(int(rotation)));

    int front = 1, unit = 0, hAlign = 1, vAlign = 1;
    float h = 0, v = 0;
    m_pDesigner->GetPosition(kKind, &front, &unit, &hAlign, &h, &vAlign, &v);
    CheckDlgButton(kFront, front ? 1 : 0);
    CheckDlgButton(kBack, front ? 0 : 1);
    m_pUnitList->SetCurSel(std::clamp(unit, 0, 5));
    m_pHAlignList->SetCurSel(std::clamp(hAlign, 0, 2));
    m_pVAlignList->SetCurSel(std::clamp(vAlign, 0, 2));
    SetDlgItemText(kHorizontal, QString::number(double(DesignerToBox(h, unit)), 'g', 4));
    SetDlgItemText(kVertical, QString::number(double(DesignerToBox(v, unit)), 'g', 4));
    ShowSourceControls();
    // The designer holds what the dialog shows.
    m_bReady = 1;
    PushSource();
    PushAppearance();
    PushPosition();
    m_bReady = 0;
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
    if (CWnd* w = GetDlgItem(kImagePath))
        w->setEnabled(type == kDesignSourceImage);
    for (int id : {kPdfPath, kPdfPage})
        if (CWnd* w = GetDlgItem(id))
            w->setEnabled(type == kDesignSourcePdf);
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
        m_pDesigner->SetSource(kKind, type, QString(), path, QByteArray(), type == kDesignSourcePdf ? page : 0);
    }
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
