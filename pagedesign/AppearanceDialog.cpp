/*
 * Keeps the scale, opacity, rotation and PDF page controls in step and hands their values to the
 * page designer. SetScale, SetOpacity and SetRotation end in PushAppearance, which does nothing
 * while m_bReady is 0; that is how ShowAppearance fills the controls without writing to the
 * designer. The page box takes a slower way: an edit starts a timer, and OnPdfPage sets the source
 * when the timer fires or TakePendingPdfPage forces it. InitAppearanceControls has to run before
 * the rest, because it creates the lists and finds the sliders.
 */
#include "pagedesign/AppearanceDialog.h"

#include "engine/PdfPageDesigner.h"
#include "pagedesign/PageDesignControls.h"
#include "platform/Controls.h"
#include "resources/ResourceIds.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/GroupFrames.h"

#include "platform/Rounding.h"
#include "ui/controls/IconButton.h"
#include "ui/controls/SkinIcons.h"
#include "ui/controls/Slider.h"
#include <QLineEdit>

#include <cmath>

namespace {

// The rotation buttons and the angle each stands for.
constexpr struct {
    int button;
    int degrees;
} kRotations[] = {{IDC_APPEARANCE_ROTATE_0, 0},
                  {IDC_APPEARANCE_ROTATE_45, 45},
                  {IDC_APPEARANCE_ROTATE_MINUS_45, -45},
                  {IDC_APPEARANCE_ROTATE_MINUS_90, -90}};
// Percentages offered in the lists; the sliders and step buttons also reach the values between
// them.
constexpr int kScales[] = {50, 70, 75, 100, 125, 150, 200, 300, 500};
constexpr int kOpacities[] = {0, 10, 25, 50, 75, 100};
constexpr UINT_PTR kPdfPageTimer = 1;

} // namespace

CPageDesignAppearanceDialog::~CPageDesignAppearanceDialog() = default;

void CPageDesignAppearanceDialog::InitAppearanceControls()
{
    auto combo = [this](int id, int placeholder) {
        auto* list = new CBrxEdtComboBox(this);
        PlaceOverPlaceholder(list, id, placeholder);
        return list;
    };
    m_pScaleList = combo(IDC_DESIGN_SCALE_LIST, IDC_APPEARANCE_SCALE_PLACE);
    m_pOpacityList = combo(IDC_DESIGN_OPACITY_LIST, IDC_APPEARANCE_OPACITY_PLACE);
    pagedesign::FillPercentList(m_pScaleList, kScales, int(std::size(kScales)));
    pagedesign::FillPercentList(m_pOpacityList, kOpacities, int(std::size(kOpacities)));
    m_pScaleSlider = GetDlgItemAs<CBrxEdt_Slider>(IDC_DESIGN_SCALE_SLIDER);
    m_pOpacitySlider = GetDlgItemAs<CBrxEdt_Slider>(IDC_DESIGN_OPACITY_SLIDER);
    // The track starts at 0, but SetScale passes 1 as the lowest scale, so the far left end does
    // not stand for a scale of 0.
    if (m_pScaleSlider)
        m_pScaleSlider->SetRange(0, kMaxScale);
    if (m_pOpacitySlider)
        m_pOpacitySlider->SetRange(0, 100);
    const struct {
        int id;
        const char* icon;
        int size;
    } icons[] = {
        {IDC_DESIGN_SCALE_MINUS, "PageDesigner/deflate.pdf", 16},
        {IDC_DESIGN_SCALE_PLUS, "PageDesigner/inflate.pdf", 16},
        {IDC_DESIGN_OPACITY_MINUS, "PageDesigner/deflate.pdf", 16},
        {IDC_DESIGN_OPACITY_PLUS, "PageDesigner/inflate.pdf", 16},
        {IDC_DESIGN_ROTATE_UP, "up_trangle.pdf", 12},
        {IDC_DESIGN_ROTATE_DOWN, "down_trangle.pdf", 12},
    };
    for (const auto& i : icons)
        if (auto* b = GetDlgItemAs<CBrxEdtIconButton>(i.id)) {
            b->SetColors(0xFFFFFF, 0xD8D8D8, 0xC0C0C0);
            // The icon leaves two pixels of the button's width and height free: on a button 16
            // pixels wide, a 16 pixel icon is loaded 14 wide.
            b->LoadIcon(SkinPath(QString::fromLatin1(i.icon)), std::min(i.size, b->width() - 2),
                        std::min(i.size, b->height() - 2));
        }

    if (auto* custom = GetDlgItemAs<CEdit>(IDC_DESIGN_CUSTOM_ROTATION))
        GroupFrames()->Add(custom, GetDlgItem(IDC_DESIGN_ROTATE_UP), custom->GetLineEdit());
    for (const auto& r : kRotations) {
        // The handler runs long after this loop has ended, so it keeps the angle by value.
        const int degrees = r.degrees;
        OnControlNotify(r.button, BN_CLICKED, [this, degrees] { SetRotation(float(degrees), false); });
    }
    // With custom set, SetRotation does not write the angle to the box, so the box keeps what the
    // last preset put there: after the 45 button, a custom angle starts from 45.
    OnControlNotify(IDC_DESIGN_CUSTOM, BN_CLICKED, [this] { SetRotation(float(Rotation()), true); });
    OnControlNotify(IDC_DESIGN_CUSTOM_ROTATION, EN_CHANGE, [this] {
        // SetRotation also writes this box for a preset. The custom button is then unchecked, so
        // that write is not pushed from here and SetRotation pushes it itself.
        if (m_bReady && IsDlgButtonChecked(IDC_DESIGN_CUSTOM))
            PushAppearance();
    });
    OnControlNotify(IDC_DESIGN_ROTATE_UP, BN_CLICKED, [this] { StepRotation(1); });
    OnControlNotify(IDC_DESIGN_ROTATE_DOWN, BN_CLICKED, [this] { StepRotation(-1); });
    OnControlNotify(IDC_DESIGN_SCALE_MINUS, BN_CLICKED, [this] { SetScale(m_scale - 1); });
    OnControlNotify(IDC_DESIGN_SCALE_PLUS, BN_CLICKED, [this] { SetScale(m_scale + 1); });
    OnControlNotify(IDC_DESIGN_OPACITY_MINUS, BN_CLICKED, [this] { SetOpacity(m_opacity - 1); });
    OnControlNotify(IDC_DESIGN_OPACITY_PLUS, BN_CLICKED, [this] { SetOpacity(m_opacity + 1); });
    OnControlNotify(IDC_DESIGN_PDF_PAGE, EN_CHANGE, [this] { OnPdfPageTyped(); });
    OnMessage(WM_HSCROLL, [this](WPARAM wParam, LPARAM lParam) -> LRESULT {
        auto* slider = reinterpret_cast<CWnd*>(lParam);
        // The high word holds the position in 16 bits, which is ample for the largest range here,
        // 0 to 500.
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
}

// Takes the percentage from the chosen item's data, so the list text is not parsed.
bool CPageDesignAppearanceDialog::OnAppearanceCombo(int id)
{
    if (id == IDC_DESIGN_SCALE_LIST)
        SetScale(m_pScaleList->GetItemData(m_pScaleList->GetSelectedItem()));
    else if (id == IDC_DESIGN_OPACITY_LIST)
        SetOpacity(m_pOpacityList->GetItemData(m_pOpacityList->GetSelectedItem()));
    else
        return false;
    return true;
}

void CPageDesignAppearanceDialog::ShowAppearance(float scalePercent, float rotation, float opacityPercent)
{
    // The old value is put back at the end instead of 1, because CBackgroundDlg::ShowSettings
    // calls this with the flag already 0 and still has to finish its own work under it.
    const int saved = m_bReady;
    m_bReady = 0;
    bool preset = false;
    for (const auto& r : kRotations) {
        // The angle arrives as a float, so it is matched with a small tolerance. An angle such as
        // 30 matches no button, which checks the custom button and enables the box and its step
        // buttons.
        const bool match = std::fabs(float(r.degrees) - rotation) < 0.0001f;
        CheckDlgButton(r.button, match ? 1 : 0);
        preset = preset || match;
    }
    CheckDlgButton(IDC_DESIGN_CUSTOM, preset ? 0 : 1);
    SetDlgItemText(IDC_DESIGN_CUSTOM_ROTATION, QString::number(int(rotation)));
    for (int id : {int(IDC_DESIGN_CUSTOM_ROTATION), int(IDC_DESIGN_ROTATE_UP), int(IDC_DESIGN_ROTATE_DOWN)})
        if (CWnd* w = GetDlgItem(id))
            w->setEnabled(!preset);
    SetScale(RoundToInt(scalePercent));
    SetOpacity(RoundToInt(opacityPercent));
    m_bReady = saved;
}

void CPageDesignAppearanceDialog::PushAppearance()
{
    if (!m_bReady)
        return;
    // The designer takes scale and opacity as fractions and the angle in degrees: 150 percent goes
    // out as 1.5, 25 percent as 0.25.
    m_pDesigner->SetAppearance(m_nKind, m_scale / 100.0f, float(Rotation()), m_opacity / 100.0f);
    Restamp();
}

// Reads the angle from the buttons and the box, as no member holds it. A degree sign is dropped
// first, and text that is not a number counts as 0.
int CPageDesignAppearanceDialog::Rotation() const
{
    // A typed angle is taken as typed (400 turns as 40 does); only the step buttons keep within
    // -360 to 360.
    if (IsDlgButtonChecked(IDC_DESIGN_CUSTOM))
        return GetDlgItemText(IDC_DESIGN_CUSTOM_ROTATION).remove(QChar(0xB0)).trimmed().toInt();
    for (const auto& r : kRotations)
        if (IsDlgButtonChecked(r.button))
            return r.degrees;
    return 0;
}

// Does not check a button itself: PushAppearance reads the angle through Rotation(), so the
// clicked button must already be checked when this runs.
void CPageDesignAppearanceDialog::SetRotation(float degrees, bool custom)
{
    if (!custom)
        SetDlgItemText(IDC_DESIGN_CUSTOM_ROTATION, QString::number(int(degrees)));
    for (int id : {int(IDC_DESIGN_CUSTOM_ROTATION), int(IDC_DESIGN_ROTATE_UP), int(IDC_DESIGN_ROTATE_DOWN)})
        if (CWnd* w = GetDlgItem(id))
            w->setEnabled(custom);
    PushAppearance();
}

void CPageDesignAppearanceDialog::StepRotation(int delta)
{
    // A step from a typed 400 lands on 360 in either direction, since both 401 and 399 are
    // clamped.
    const int v =
        std::clamp(GetDlgItemText(IDC_DESIGN_CUSTOM_ROTATION).remove(QChar(0xB0)).trimmed().toInt() + delta, -360, 360);
    SetDlgItemText(IDC_DESIGN_CUSTOM_ROTATION, QString::number(v));
    PushAppearance();
}

void CPageDesignAppearanceDialog::SetScale(int percent)
{
    // The member takes what Show returns, not what was asked for: minus at 1 percent asks for 0,
    // which lies below the lowest value passed here.
    m_scale =
        pagedesign::PercentControls{
            m_pScaleList, m_pScaleSlider, GetDlgItem(IDC_DESIGN_SCALE_MINUS), GetDlgItem(IDC_DESIGN_SCALE_PLUS), 1,
            kMaxScale}
            .Show(percent);
    PushAppearance();
}

void CPageDesignAppearanceDialog::SetOpacity(int percent)
{
    m_opacity = pagedesign::PercentControls{m_pOpacityList, m_pOpacitySlider, GetDlgItem(IDC_DESIGN_OPACITY_MINUS),
                                            GetDlgItem(IDC_DESIGN_OPACITY_PLUS)}
                    .Show(percent);
    PushAppearance();
}

void CPageDesignAppearanceDialog::SetPdfPageCount(int count)
{
    // A count of 0 also switches the page box off, as OnPdfPage then returns at once.
    m_pdfPageCount = std::max(0, count);
    SetDlgItemText(IDC_DESIGN_PDF_PAGE_COUNT, QStringLiteral("/ %1").arg(m_pdfPageCount));
}

void CPageDesignAppearanceDialog::OnPdfPageTyped()
{
    // Setting the same timer again restarts the wait, so a page number typed digit by digit is
    // taken once, after the last digit. Text written by the dialog while m_bReady is 0 starts no
    // timer.
    if (m_bReady)
        m_pdfPagePending = SetTimer(kPdfPageTimer, kTypingDelayMs) != 0;
}

void CPageDesignAppearanceDialog::TakePendingPdfPage()
{
    // Goes through OnTimer so that the timer is stopped as well and the same page is not taken a
    // second time.
    if (m_pdfPagePending)
        OnTimer(kPdfPageTimer);
}

void CPageDesignAppearanceDialog::OnTimer(UINT_PTR id)
{
    if (id != kPdfPageTimer)
        return CPageDesignDialog::OnTimer(id);
    // The timer repeats until it is killed; without this the page would be set again every half
    // second.
    KillTimer(kPdfPageTimer);
    m_pdfPagePending = false;
    OnPdfPage();
}

void CPageDesignAppearanceDialog::OnPdfPage()
{
    if (!m_bReady || m_pdfPageCount <= 0)
        return;
    const QString text = GetDlgItemText(IDC_DESIGN_PDF_PAGE).trimmed();
    // An empty box keeps the current page, so the user can clear it before typing a new number.
    if (text.isEmpty())
        return;
    // With 10 pages, "12" becomes 10, and "0" or "abc" becomes 1; the box is then rewritten to
    // show the page really used.
    const int n = std::clamp(text.toInt(), 1, m_pdfPageCount);
    if (QString::number(n) != text) {
        // Held at 0 so that the corrected text does not start the typing timer again. Putting back
        // 1 is right because this point is reached only when the dialog was ready.
        m_bReady = 0;
        SetDlgItemText(IDC_DESIGN_PDF_PAGE, QString::number(n));
        m_bReady = 1;
    }
    // Only the page changes, so the file name and password are read back from the designer and
    // passed on again. The box counts from 1, the designer from 0.
    m_pDesigner->SetSource(m_nKind, kDesignSourcePdf, QString(), m_pDesigner->GetFileName(m_nKind),
                           m_pDesigner->GetSourcePassword(m_nKind), n - 1);
    Restamp();
}

#include "moc_AppearanceDialog.cpp"
