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
constexpr int kRotations[][2] = {{1308, 0}, {1307, 45}, {1309, -45}, {1311, -90}};
constexpr int kScales[] = {50, 70, 75, 100, 125, 150, 200, 300, 500};
constexpr int kOpacities[] = {0, 10, 25, 50, 75, 100};
constexpr int kMaxScale = 500;
constexpr UINT_PTR kPdfPageTimer = 1;
constexpr UINT kPdfPageDelayMs = 500;

} // namespace

CBackgroundDlg::CBackgroundDlg(IPdfEnginePageDesigner* designer, int currentPage, int update, CWnd* parent)
    : CPageDesignDialog(IDD, designer, kKind, {34077, 34136, 34077}, update, currentPage, parent)
{
}

CBackgroundDlg::~CBackgroundDlg() = default;

void CBackgroundDlg::InitDesignControls()
{
    InitControls();
    LoadFromDesigner();
}

void CBackgroundDlg::InitControls()
{
    SetPaintedAreas({1533}, {1538, 1478, 1479, 1490});
    for (int id : {1600, 1320, 1563, 1322})
        if (CWnd* w = GetDlgItem(id))
            w->setFont(m_labelFont);
    // Paths come from the browse buttons, so that only files that open become sources.
    for (int id : {kImagePath, kPdfPath})
        if (auto* edit = GetDlgItemAs<CEdit>(id); edit && edit->GetLineEdit()) {
            edit->GetLineEdit()->setPlaceholderText(LoadLangString("VorelPDF", 34306));
            edit->GetLineEdit()->setReadOnly(true);
        }
    auto combo = [this](int id, int placeholder) {
        auto* list = new CBrxEdtComboBox(this);
        PlaceOverPlaceholder(list, id, placeholder);
        return list;
    };
    m_pScaleList = combo(kScaleList, 1568);
    m_pOpacityList = combo(kOpacityList, 1386);
    pagedesign::FillPercentList(m_pScaleList, kScales, int(std::size(kScales)));
    pagedesign::FillPercentList(m_pOpacityList, kOpacities, int(std::size(kOpacities)));
    m_pScaleSlider = GetDlgItemAs<CBrxEdt_Slider>(kScaleSlider);
    m_pOpacitySlider = GetDlgItemAs<CBrxEdt_Slider>(kOpacitySlider);
    if (m_pScaleSlider)
        m_pScaleSlider->SetRange(0, kMaxScale);
    if (m_pOpacitySlider)
        m_pOpacitySlider->SetRange(0, 100);

    const struct {
        int id;
        const char* icon;
        int size;
    } icons[] = {
        {kImageBrowse, "PageDesigner/browes.pdf", 24},
        {kPdfBrowse, "PageDesigner/browes.pdf", 24},
        {kScaleMinus, "PageDesigner/deflate.pdf", 16},
        {kScalePlus, "PageDesigner/inflate.pdf", 16},
        {kOpacityMinus, "PageDesigner/deflate.pdf", 16},
        {kOpacityPlus, "PageDesigner/inflate.pdf", 16},
        {kRotateUp, "up_trangle.pdf", 12},
        {kRotateDown, "down_trangle.pdf", 12},
        {kPageRange, "PageDesigner/pagerange.pdf", 24},
    };
    for (const auto& i : icons)
        if (auto* b = GetDlgItemAs<CBrxEdtIconButton>(i.id)) {
            b->SetColors(0xFFFFFF, 0xD8D8D8, 0xC0C0C0);
            b->LoadIcon(SkinPath(QString::fromLatin1(i.icon)), std::min(i.size, b->width() - 2),
                        std::min(i.size, b->height() - 2));
        }
    if (CWnd* b = GetDlgItem(kPageRange))
        b->setToolTip(LoadLangString("VorelPDF", 34408));

    OnControlNotify(kSourceColor, BN_CLICKED, [this] { OnSourceType(kDesignSourceColor); });
    OnControlNotify(kSourceImage, BN_CLICKED, [this] { OnSourceType(kDesignSourceImage); });
    OnControlNotify(kSourcePdf, BN_CLICKED, [this] { OnSourceType(kDesignSourcePdf); });
    OnControlNotify(kImageBrowse, BN_CLICKED, [this] { OnBrowse(); });
    OnControlNotify(kPdfBrowse, BN_CLICKED, [this] { OnBrowse(); });
    OnControlNotify(kPdfPage, EN_CHANGE, [this] { OnPdfPageTyped(); });
    OnControlNotify(kColor, BN_CLICKED, [this] {
        PickColor(kColor);
        m_hasColor = true;
    });
    for (const auto& r : kRotations) {
        const int degrees = r[1];
        OnControlNotify(r[0], BN_CLICKED, [this, degrees] { SetRotation(float(degrees), false); });
    }
    OnControlNotify(kCustom, BN_CLICKED, [this] { SetRotation(float(Rotation()), true); });
    OnControlNotify(kCustomRotation, EN_CHANGE, [this] {
        if (m_bReady && IsDlgButtonChecked(kCustom))
            PushAppearance();
    });
    OnControlNotify(kRotateUp, BN_CLICKED, [this] { StepRotation(1); });
    OnControlNotify(kRotateDown, BN_CLICKED, [this] { StepRotation(-1); });
    OnControlNotify(kScaleMinus, BN_CLICKED, [this] { SetScale(m_scale - 1); });
    OnControlNotify(kScalePlus, BN_CLICKED, [this] { SetScale(m_scale + 1); });
    OnControlNotify(kOpacityMinus, BN_CLICKED, [this] { SetOpacity(m_opacity - 1); });
    OnControlNotify(kOpacityPlus, BN_CLICKED, [this] { SetOpacity(m_opacity + 1); });
    OnControlNotify(kPageRange, BN_CLICKED, [this] {
        if (pagedesign::EditPageRange(this, GetDlgItem(kPageRange), m_pDesigner, kKind))
            Restamp();
    });
    InitTemplates(QStringLiteral("Background"), 1546);
    OnMessage(WM_HSCROLL, [this](WPARAM wParam, LPARAM lParam) -> LRESULT {
        auto* slider = reinterpret_cast<CWnd*>(lParam);
        const int pos = int(HIWORD(wParam));
        // While the thumb is dragged only the numbers follow; the release (and keys) set the value.
        const bool tracking = LOWORD(wParam) == TB_THUMBTRACK;
        if (slider == m_pScaleSlider) {
            if (tracking)
                m_pScaleList->SetText(QString::number(pos) + "%");
            else
                SetScale(pos);
        } else if (slider == m_pOpacitySlider) {
            if (tracking)
                m_pOpacityList->SetText(QString::number(pos) + "%");
            else
                SetOpacity(pos);
        }
        return 0;
    });
    OnMessage(WM_COMBO_SELCHANGED, [this](WPARAM id, LPARAM) -> LRESULT {
        if (!m_bReady)
            return 0;
        if (int(id) == kTemplateListId)
            OnTemplateSelected();
        else if (int(id) == kScaleList)
            SetScale(m_pScaleList->GetItemData(m_pScaleList->GetSelectedItem()));
        else if (int(id) == kOpacityList)
            SetOpacity(m_pOpacityList->GetItemData(m_pOpacityList->GetSelectedItem()));
        return 0;
    });
}

void CBackgroundDlg::LoadFromDesigner()
{
    BackgroundTemplate t;
    const int type = m_pDesigner->GetSourceType(kKind);
    t.type = type == kDesignSourceImage || type == kDesignSourcePdf || type == kDesignSourceColor ? type : -1;
    if (t.type == kDesignSourceColor)
        t.color = int(pagedesign::FromDesignerColor(m_pDesigner->GetColor(kKind)));
    else if (t.type != -1) {
        t.fileName = m_pDesigner->GetFileName(kKind);
        t.pageIndex = m_pDesigner->GetPageIndex(kKind);
    }
    float scale = 1, opacity = 1;
    m_pDesigner->GetAppearance(kKind, &scale, &t.rotation, &opacity);
    t.relativeScale = scale * 100;
    t.opacity = opacity * 100;
    ShowSettings(t, false);
    if (t.type == kDesignSourcePdf)
        m_pdfPageCount = m_pDesigner->GetSourcePageCount(kKind, nullptr);
    SetDlgItemText(kPdfPageCount, QStringLiteral("/ %1").arg(m_pdfPageCount));
}

void CBackgroundDlg::ShowSettings(const BackgroundTemplate& t, bool push)
{
    const int saved = m_bReady;
    m_bReady = 0;
    const int type = t.type == -1 ? kDesignSourceColor : t.type;
    CheckDlgButton(kSourceColor, type == kDesignSourceColor);
    CheckDlgButton(kSourceImage, type == kDesignSourceImage);
    CheckDlgButton(kSourcePdf, type == kDesignSourcePdf);
    ShowSourcePanel(type);
    m_hasColor = t.type == kDesignSourceColor && t.color >= 0;
    m_crColor = m_hasColor ? COLORREF(t.color) & 0xFFFFFF : RGB(255, 255, 255);
    if (auto* color = GetDlgItemAs<CBrxEdtFlatButton>(kColor))
        color->SetColor(m_crColor);
    SetDlgItemText(kImagePath, type == kDesignSourceImage ? t.fileName : QString());
    SetDlgItemText(kPdfPath, type == kDesignSourcePdf ? t.fileName : QString());
    // The source page is kept 0-based; the box shows it from 1.
    SetDlgItemText(kPdfPage, QString::number(t.pageIndex + 1));
    bool preset = false;
    for (const auto& r : kRotations) {
        const bool match = std::fabs(float(r[1]) - t.rotation) < 0.0001f;
        CheckDlgButton(r[0], match ? 1 : 0);
        preset = preset || match;
    }
    CheckDlgButton(kCustom, preset ? 0 : 1);
    SetDlgItemText(kCustomRotation, QString::number(int(t.rotation)));
    for (int id : {int(kCustomRotation), int(kRotateUp), int(kRotateDown)})
        if (CWnd* w = GetDlgItem(id))
            w->setEnabled(!preset);
    m_bReady = saved;
    const bool ready = m_bReady;
    m_bReady = push ? 1 : 0;
    SetScale(int(std::lround(t.relativeScale)));
    SetOpacity(int(std::lround(t.opacity)));
    m_bReady = ready;
    if (push) {
        if (t.type == kDesignSourceColor) {
            m_pDesigner->SetSource(kKind, kDesignSourceColor, QString(), QString(), QByteArray(), 0);
            m_pDesigner->SetColor(kKind, pagedesign::ToDesignerColor(m_crColor));
        } else if (t.type != -1) {
            m_pDesigner->SetSource(kKind, t.type, QString(), t.fileName, QByteArray(), t.pageIndex);
        }
        m_pDesigner->SetPageRange(kKind, t.start, t.end, t.odd, t.even);
        PushAppearance();
    }
}

void CBackgroundDlg::ShowSourcePanel(int type)
{
    const std::pair<int, int> panels[] = {
        {kColorLabel, kDesignSourceColor},  {kColor, kDesignSourceColor},      {kImagePath, kDesignSourceImage},
        {kImageBrowse, kDesignSourceImage}, {kPdfPath, kDesignSourcePdf},      {kPdfBrowse, kDesignSourcePdf},
        {kPdfPage, kDesignSourcePdf},       {kPdfPageCount, kDesignSourcePdf},
    };
    for (const auto& [id, shownFor] : panels)
        if (CWnd* w = GetDlgItem(id))
            w->setVisible(shownFor == type);
}

int CBackgroundDlg::CheckedType() const
{
    if (IsDlgButtonChecked(kSourceImage))
        return kDesignSourceImage;
    if (IsDlgButtonChecked(kSourcePdf))
        return kDesignSourcePdf;
    return kDesignSourceColor;
}

void CBackgroundDlg::OnSourceType(int type)
{
    ShowSourcePanel(type);
    if (!m_bReady)
        return;
    if (type == kDesignSourceColor) {
        m_pDesigner->SetSource(kKind, kDesignSourceColor, QString(), QString(), QByteArray(), 0);
        m_pDesigner->SetColor(kKind, m_hasColor ? pagedesign::ToDesignerColor(m_crColor) : -1);
    } else {
        const QString path = GetDlgItemText(type == kDesignSourceImage ? kImagePath : kPdfPath);
        if (path.isEmpty())
            return;
        const bool samePdf = type == kDesignSourcePdf && m_pDesigner->GetFileName(kKind) == path;
        const QByteArray password = samePdf ? m_pDesigner->GetSourcePassword(kKind) : QByteArray();
        const int page = type == kDesignSourcePdf ? std::max(1, GetDlgItemText(kPdfPage).toInt()) - 1 : 0;
        m_pDesigner->SetSource(kKind, type, QString(), path, password, page);
    }
    Restamp();
}

void CBackgroundDlg::OnBrowse()
{
    const QString path = pagedesign::AskSourceFile(this, true, true);
    int count = m_pdfPageCount;
    if (path.isEmpty() || !pagedesign::UseSourceFile(this, m_pDesigner, kKind, path, &count))
        return;
    const bool pdf = pagedesign::IsPdfSourceName(path);
    if (pdf)
        m_pdfPageCount = count;
    const int saved = m_bReady;
    m_bReady = 0;
    if (pdf) {
        SetDlgItemText(kPdfPath, path);
        SetDlgItemText(kImagePath, QString());
        SetDlgItemText(kPdfPage, QStringLiteral("1"));
    } else {
        SetDlgItemText(kImagePath, path);
    }
    SetDlgItemText(kPdfPageCount, QStringLiteral("/ %1").arg(m_pdfPageCount));
    const int type = pdf ? kDesignSourcePdf : kDesignSourceImage;
    CheckDlgButton(kSourceColor, 0);
    CheckDlgButton(kSourceImage, type == kDesignSourceImage);
    CheckDlgButton(kSourcePdf, type == kDesignSourcePdf);
    ShowSourcePanel(type);
    m_bReady = saved;
    Restamp();
}

void CBackgroundDlg::OnPdfPageTyped()
{
    if (m_bReady)
        m_pdfPagePending = SetTimer(kPdfPageTimer, kPdfPageDelayMs) != 0;
}

void CBackgroundDlg::OnTimer(UINT_PTR id)
{
    if (id != kPdfPageTimer)
        return CPageDesignDialog::OnTimer(id);
    KillTimer(kPdfPageTimer);
    m_pdfPagePending = false;
    OnPdfPage();
}

void CBackgroundDlg::OnPdfPage()
{
    if (!m_bReady || m_pdfPageCount <= 0)
        return;
    const QString text = GetDlgItemText(kPdfPage).trimmed();
    if (text.isEmpty())
        return;
    const int n = std::clamp(text.toInt(), 1, m_pdfPageCount);
    if (QString::number(n) != text) {
        m_bReady = 0;
        SetDlgItemText(kPdfPage, QString::number(n));
        m_bReady = 1;
    }
    m_pDesigner->SetSource(kKind, kDesignSourcePdf, QString(), m_pDesigner->GetFileName(kKind),
                           m_pDesigner->GetSourcePassword(kKind), n - 1);
    Restamp();
}

int CBackgroundDlg::Rotation() const
{
    if (IsDlgButtonChecked(kCustom))
        return std::clamp(GetDlgItemText(kCustomRotation).remove(QChar(0xB0)).trimmed().toInt(), -360, 360);
    for (const auto& r : kRotations)
        if (IsDlgButtonChecked(r[0]))
            return r[1];
    return 0;
}

void CBackgroundDlg::SetRotation(float degrees, bool custom)
{
    if (!custom)
        SetDlgItemText(kCustomRotation, QString::number(int(degrees)));
    for (int id : {int(kCustomRotation), int(kRotateUp), int(kRotateDown)})
        if (CWnd* w = GetDlgItem(id))
            w->setEnabled(custom);
    PushAppearance();
}

void CBackgroundDlg::StepRotation(int delta)
{
    const int v = std::clamp(GetDlgItemText(kCustomRotation).trimmed().toInt() + delta, -360, 360);
    SetDlgItemText(kCustomRotation, QString::number(v));
    PushAppearance();
}

void CBackgroundDlg::SetScale(int percent)
{
    m_scale =
        pagedesign::PercentControls{m_pScaleList, m_pScaleSlider, GetDlgItem(kScaleMinus), GetDlgItem(kScalePlus), 1,
                                    kMaxScale}
            .Show(percent);
    PushAppearance();
}

void CBackgroundDlg::SetOpacity(int percent)
{
    m_opacity = pagedesign::PercentControls{m_pOpacityList, m_pOpacitySlider, GetDlgItem(kOpacityMinus),
                                            GetDlgItem(kOpacityPlus)}
                    .Show(percent);
    PushAppearance();
}

void CBackgroundDlg::PushAppearance()
{
    if (!m_bReady)
        return;
    m_pDesigner->SetAppearance(kKind, m_scale / 100.0f, float(Rotation()), m_opacity / 100.0f);
    Restamp();
}

XmlRoot CBackgroundDlg::TemplateFromDialog() const
{
    BackgroundTemplate t;
    t.type = CheckedType();
    if (t.type == kDesignSourceColor) {
        t.type = m_hasColor ? kDesignSourceColor : -1;
        t.color = m_hasColor ? int(m_crColor) : -1;
    } else {
        t.fileName = m_pDesigner->GetFileName(kKind);
        t.pageIndex = m_pDesigner->GetPageIndex(kKind);
    }
    t.rotation = float(Rotation());
    t.opacity = float(m_opacity);
    t.relativeScale = float(m_scale);
    m_pDesigner->GetPageRange(kKind, &t.start, &t.end, &t.odd, &t.even);
    return pagedesign::BackgroundToXml(t);
}

void CBackgroundDlg::ApplyTemplateXml(const IPdfEngineXmlElement& root)
{
    const BackgroundTemplate t = pagedesign::BackgroundFromXml(root);
    ShowSettings(t, true);
    m_pdfPageCount = t.type == kDesignSourcePdf ? m_pDesigner->GetSourcePageCount(kKind, nullptr) : 0;
    SetDlgItemText(kPdfPageCount, QStringLiteral("/ %1").arg(m_pdfPageCount));
}

void CBackgroundDlg::ResetToDefaults()
{
    BackgroundTemplate t;
    ShowSettings(t, false);
    m_bReady = 1;
    m_pDesigner->SetSource(kKind, kDesignSourceColor, QString(), QString(), QByteArray(), 0);
    m_pDesigner->SetColor(kKind, -1);
    m_pDesigner->SetPageRange(kKind, -1, -1, 1, 1);
    PushAppearance();
}

void CBackgroundDlg::OnOK()
{
    if (m_pdfPagePending)
        OnTimer(kPdfPageTimer);
    // Nothing is stamped that cannot be drawn: no colour chosen, or a file that no longer opens.
    if ((CheckedType() == kDesignSourceColor && !m_hasColor) || !m_pDesigner->HasContent(kKind)) {
        MessageBox(this, LoadLangString("VorelPDF", 34425), QString(), MB_OK | MB_ICONWARNING);
        return;
    }
    QString reason;
    if (m_pDesigner->CheckSource(kKind, &reason) != 1) {
        MessageBox(this, LoadLangString("VorelPDF", 34426).replace(QStringLiteral("%s"), reason), QString(),
                   MB_OK | MB_ICONWARNING);
        return;
    }
    CPageDesignDialog::OnOK();
}
