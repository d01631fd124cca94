/*
 * Runs the crop settings dialog, keeping four number boxes and a draggable preview in step. The
 * preview works in points and the boxes in the chosen unit, with inches as the step between them.
 * Changes made in the preview arrive through SetMarginsFromPreview, and spin steps go back through
 * UpdatePreviewFromEdits. OnOK turns the boxes into points, collects the page indices and tests
 * the margins against those pages before it lets the dialog close.
 */
#include "pages/CropPageDlg.h"

#include "app/Language.h"
#include "engine/EngineHandles.h"
#include "engine/PdfDocument.h"
#include "engine/PdfPage.h"
#include "pages/CropPreviewWnd.h"
#include "pages/PageCrop.h"
#include "pages/PageDialogs.h"
#include "pages/PageRanges.h"
#include "platform/Controls.h"
#include "platform/MessageBox.h"
#include "ui/controls/NumberEdit.h"

#include "resources/ResourceIds.h"

#include <algorithm>
#include <memory>

namespace {

// The order top, bottom, left, right is shared with kSpins, the value arrays below and the outputs
// in OnOK. Changing it in one place would swap margins.
constexpr int kBoxes[] = {IDC_CROP_TOP, IDC_CROP_BOTTOM, IDC_CROP_LEFT, IDC_CROP_RIGHT};
constexpr int kSpins[] = {IDC_CROP_PAGES_TOP_SPIN, IDC_CROP_PAGES_BOTTOM_SPIN, IDC_CROP_PAGES_LEFT_SPIN,
                          IDC_CROP_PAGES_RIGHT_SPIN};

// Shows a value with two decimals, as the boxes' spin steps and conversions round it.
void ShowValue(CBrxEdtNumberEdit* box, double value)
{
    // The text is made from the box's own value after it was set, so it shows what the box
    // accepted.
    box->SetValue(value);
    box->SetWindowText(QString::number(box->GetValue(), 'f', 2));
}

// How many of the unit make one inch; 0 marks an unknown unit.
double PerInch(int unit)
{
    switch (unit) {
    case IDS_LENGTH_INCHES:
        return 1;
    case IDS_LENGTH_CENTIMETERS:
        return 2.54;
    case IDS_LENGTH_MILLIMETERS:
        return 25.4;
    default:
        return 0;
    }
}

} // namespace

double ConvertLengthUnit(double value, int targetUnit, int sourceUnit)
{
    const double to = PerInch(targetUnit), from = PerInch(sourceUnit);
    // The zero test also keeps the division below from dividing by zero.
    if (targetUnit == sourceUnit || to == 0 || from == 0)
        return value;
    // 2.54 cm to millimetres: 2.54 * 25.4 / 2.54 = 25.4.
    return value * to / from;
}

CCropPageDlg::CCropPageDlg(IPdfEngineDocument* doc, IPdfEnginePage* page, CWnd* parent)
    : CDialogEx(IDD_CROP_PAGES, parent), m_doc(doc), m_page(page)
{
}

// The boxes, spins and preview need their own classes, because the rest of the dialog looks them
// up by type or uses m_preview.
CWnd* CCropPageDlg::CreateControl(const DialogControlTemplate& item)
{
    if (std::find(std::begin(kBoxes), std::end(kBoxes), item.id) != std::end(kBoxes))
        return new CBrxEdtNumberEdit(this);
    if (std::find(std::begin(kSpins), std::end(kSpins), item.id) != std::end(kSpins))
        return new CSpinArrows(this);
    if (item.id == IDC_CROP_PAGES_PREVIEW_PLACE) {
        m_preview = new CCropPreviewWnd(this);
        return m_preview;
    }
    return CDialogEx::CreateControl(item);
}

CBrxEdtNumberEdit* CCropPageDlg::Box(int id) const { return GetDlgItemAs<CBrxEdtNumberEdit>(id); }

BOOL CCropPageDlg::OnInitDialog()
{
    for (int i = 0; i < 4; ++i) {
        CBrxEdtNumberEdit* box = Box(kBoxes[i]);
        if (!box)
            continue;
        box->SetMode(NumberText::kDecimal);
        box->SetDecimals(2);
        box->SetRange(0, 100000);
        ShowValue(box, 0);
        if (auto* spin = GetDlgItemAs<CSpinArrows>(kSpins[i]))
            spin->SetStepHandler([this, box](int step) {
                // Takes in text still being typed, so that the step starts from what the user
                // sees.
                box->CommitText();
                // One step is a tenth of the current unit, whatever that unit is: 1.25 goes up to
                // (12.5 + 1) / 10 = 1.35. Stepping down stops at 0.
                ShowValue(box, std::max(0.0, (box->GetValue() * 10 + step) / 10.0));
                UpdatePreviewFromEdits();
            });
    }
    if (auto* units = GetDlgItemAs<CComboBox>(IDC_CROP_UNIT)) {
        // Each entry carries its text id as data, so the handlers do not depend on the order of
        // the list.
        for (int unit : {IDS_LENGTH_INCHES, IDS_LENGTH_CENTIMETERS, IDS_LENGTH_MILLIMETERS})
            units->SetItemData(units->AddString(LoadLangString(unit)), quintptr(unit));
        units->SetCurSel(0);
        OnControlNotify(IDC_CROP_UNIT, CBN_SELCHANGE, [this] { OnUnitChosen(); });
    }
    // Has to be set before the page's margins are shown below, as SetMarginsFromPreview converts
    // into this unit.
    m_nUnit = IDS_LENGTH_INCHES;
    if (auto* subsets = GetDlgItemAs<CComboBox>(IDC_CROP_PAGES_SUBSET_LIST)) {
        for (int subset : {IDS_SUBSET_ALL, IDS_SUBSET_EVEN, IDS_SUBSET_ODD})
            subsets->SetItemData(subsets->AddString(LoadLangString(subset)), quintptr(subset));
        subsets->SetCurSel(0);
        OnControlNotify(IDC_CROP_PAGES_SUBSET_LIST, CBN_SELCHANGE, [this, subsets] {
            const int sel = subsets->GetCurSel();
            m_nSubset = sel >= 0 ? int(subsets->GetItemData(sel)) : 0;
        });
    }
    OnControlNotify(IDC_CROP_PAGES_RESET, BN_CLICKED, [this] {
        for (int id : kBoxes)
            if (CBrxEdtNumberEdit* box = Box(id))
                ShowValue(box, 0);
        if (m_preview)
            m_preview->SetMargins(0, 0, 0, 0);
    });
    OnControlNotify(IDC_CROP_PAGES_ALL, BN_CLICKED, [this] { SetAllPages(true); });
    OnControlNotify(IDC_CROP_PAGES_RANGE, BN_CLICKED, [this] { SetAllPages(false); });

    const int count = m_doc ? m_doc->GetPageCount() : 0;
    // The default of -1 and an empty document both end at index 0.
    m_nCurPage = std::clamp(m_nCurPage, 0, std::max(count - 1, 0));
    SetAllPages(false);
    // Pages are shown counted from 1: index 4 gives "5,".
    SetDlgItemText(IDC_CROP_RANGE, QStringLiteral("%1,").arg(m_nCurPage + 1));
    SetDlgItemText(IDC_CROP_PAGES_COUNT, QString::number(count));

    if (m_preview) {
        m_preview->SetPage(m_page);
        // The handler is set before any drag can happen; it brings the margins of a finished drag
        // into the boxes.
        m_preview->SetMarginsHandler([this](float top, float bottom, float left, float right) {
            SetMarginsFromPreview(top, bottom, left, right);
        });
    }
    if (m_page) {
        const CropMargins m = MarginsOfPage(m_page);
        if (m_preview)
            m_preview->SetMargins(m.top, m.bottom, m.left, m.right);
        // SetMargins on the preview does not call the margins handler, so the boxes have to be
        // filled separately. This also works without a preview.
        SetMarginsFromPreview(m.top, m.bottom, m.left, m.right);
    }
    return TRUE;
}

// Sets both buttons itself and lets the user type a range only when the range is what counts.
void CCropPageDlg::SetAllPages(bool all)
{
    CheckDlgButton(IDC_CROP_PAGES_ALL, all);
    CheckDlgButton(IDC_CROP_PAGES_RANGE, !all);
    if (CWnd* box = GetDlgItem(IDC_CROP_RANGE))
        box->setEnabled(!all);
}

void CCropPageDlg::SetMarginsFromPreview(float top, float bottom, float left, float right)
{
    const float values[] = {top, bottom, left, right};
    // Points become inches first, then the shown unit: 72 points give 1.00 inch or 2.54 cm.
    for (int i = 0; i < 4; ++i)
        if (CBrxEdtNumberEdit* box = Box(kBoxes[i]))
            ShowValue(box, ConvertLengthUnit(values[i] / 72.0, m_nUnit, IDS_LENGTH_INCHES));
}

void CCropPageDlg::UpdatePreviewFromEdits()
{
    if (!m_preview)
        return;
    // A box that is missing counts as a margin of 0.
    float points[4] = {};
    for (int i = 0; i < 4; ++i)
        if (CBrxEdtNumberEdit* box = Box(kBoxes[i]))
            points[i] = float(ConvertLengthUnit(box->GetValue(), IDS_LENGTH_INCHES, m_nUnit) * 72.0);
    m_preview->SetMargins(points[0], points[1], points[2], points[3]);
}

void CCropPageDlg::OnUnitChosen()
{
    auto* units = GetDlgItemAs<CComboBox>(IDC_CROP_UNIT);
    const int sel = units ? units->GetCurSel() : -1;
    if (sel < 0)
        return;
    const int unit = int(units->GetItemData(sel));
    // Choosing the same unit again would only convert and round the values for nothing.
    if (unit == m_nUnit)
        return;
    for (int id : kBoxes)
        if (CBrxEdtNumberEdit* box = Box(id)) {
            // Typed text is still in the old unit, so it has to be taken in before the conversion.
            box->CommitText();
            ShowValue(box, ConvertLengthUnit(box->GetValue(), unit, m_nUnit));
        }
    // Changed only after the loop, since each conversion above still needs the old unit. The
    // preview needs no update, because the lengths stay the same.
    m_nUnit = unit;
}

// Fills m_arrPages from the buttons, the typed range and the subset. On a bad range or an empty
// result it tells the user and returns false, and OnOK then keeps the dialog open.
bool CCropPageDlg::CollectPages()
{
    m_arrPages.clear();
    const int count = m_doc ? m_doc->GetPageCount() : 0;
    std::vector<int> pages;
    if (IsDlgButtonChecked(IDC_CROP_PAGES_ALL)) {
        for (int i = 0; i < count; ++i)
            pages.push_back(i);
    } else {
        std::vector<PageSpan> spans;
        QString error;
        if (!CheckPageRanges(NormalizeTypedPageRanges(GetDlgItemText(IDC_CROP_RANGE)), count, &spans, &error)) {
            MessageBox(this, error, QString(), MB_OK | MB_ICONWARNING);
            return false;
        }
        pages = PagesOfSpans(spans);
    }
    // 0-based indices: odd page numbers are even indices.
    const int subset = m_nSubset == IDS_SUBSET_ODD ? 1 : m_nSubset == IDS_SUBSET_EVEN ? 2 : 0;
    // Of pages 1 to 4, indices 0 to 3, the odd ones are pages 1 and 3, indices 0 and 2.
    m_arrPages = SubsetPages(pages, subset);
    // A valid range can still end up empty, for example page 3 alone with the even subset.
    if (m_arrPages.empty()) {
        MessageBox(this, LoadLangString(IDS_RANGE_EMPTY), QString(), MB_OK | MB_ICONWARNING);
        return false;
    }
    return true;
}

// Needs the margins in points and the page list, so OnOK calls it last. Pages may differ in size,
// so each one is tested against its own media box: side margins of 350 points each fit a page 1000
// wide but not one 612 wide. A page that cannot be had counts as not fitting.
bool CCropPageDlg::MarginsFitEveryPage() const
{
    const CropMargins margins{m_fLeft, m_fRight, m_fTop, m_fBottom};
    for (int p : m_arrPages) {
        const EngineRef<IPdfEnginePage> page(m_doc->GetPage(p));
        if (!page || !MarginsFit(page->GetMediaBox(), margins))
            return false;
    }
    return true;
}

void CCropPageDlg::OnOK()
{
    // In the order of kBoxes. These fields are written even when a check below refuses the input,
    // so they are valid results only after IDOK.
    float* outs[] = {&m_fTop, &m_fBottom, &m_fLeft, &m_fRight};
    for (int i = 0; i < 4; ++i) {
        CBrxEdtNumberEdit* box = Box(kBoxes[i]);
        if (!box)
            continue;
        box->CommitText();
        *outs[i] = float(ConvertLengthUnit(box->GetValue(), IDS_LENGTH_INCHES, m_nUnit) * 72.0);
    }
    if (!CollectPages())
        return;
    if (!MarginsFitEveryPage()) {
        MessageBox(this, LoadLangString(IDS_CROP_MARGINS_TOO_LARGE), QString(), MB_OK | MB_ICONWARNING);
        return;
    }
    CDialogEx::OnOK();
}

#include "moc_CropPageDlg.cpp"
