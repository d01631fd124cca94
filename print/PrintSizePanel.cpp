/*
 * Ties the size controls to the shared options record in both directions. ShowOptions sets the
 * controls from the record; OnSizeChoice and OnScaleChanged write the user's choice into it and
 * then call m_changed. The scale is a percentage in the field but a factor in the record, so it is
 * multiplied or divided by 100 on the way.
 */
#include "print/PrintSizePanel.h"

#include "platform/Controls.h"
#include "print/PrintNumEdit.h"
#include "print/PrintOptions.h"
#include "resources/ResourceIds.h"

namespace {
// In percent; m_dScale holds 0.01 to 8 for the same range.
constexpr double kMinScale = 1, kMaxScale = 800;
}

CPrintSizePanel::CPrintSizePanel(CPrintOptions* options, std::function<void()> changed, CWnd* parent)
    : CDialogEx(IDD_PRINT_SIZE, parent), m_options(options), m_changed(std::move(changed))
{
}

CWnd* CPrintSizePanel::CreateControl(const DialogControlTemplate& item)
{
    // The template names this control by its class. OnInitDialog and GetScalePercent fetch the
    // field as a CPrintNumEdit, so it has to be created as one here.
    if (item.className == QLatin1String("printnumedit"))
        return new CPrintNumEdit(this);
    return CDialogEx::CreateControl(item);
}

BOOL CPrintSizePanel::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    auto* scale = GetDlgItemAs<CPrintNumEdit>(IDC_PRINT_SIZE_SCALE);
    // A stored factor outside the range is only shown at the nearest end: 12.0 would be 1200
    // percent and appears as 800, while the record keeps 12.0.
    scale->SetDecimalRange(kMinScale, kMaxScale, std::clamp(m_options->m_dScale * 100, kMinScale, kMaxScale));
    scale->SetStep(1);
    for (int id : {IDC_PRINT_SIZE_FIT, IDC_PRINT_SIZE_ACTUAL, IDC_PRINT_SIZE_SHRINK, IDC_PRINT_SIZE_CUSTOM})
        OnCommand(id, [this, id] { OnSizeChoice(id); });
    // Attached after the field has got its range and first value, since those are not edits by the
    // user.
    OnControlNotify(IDC_PRINT_SIZE_SCALE, EN_CHANGE, [this] { OnScaleChanged(); });
    OnCommand(IDC_PRINT_SIZE_PAPER_BY_SIZE, [this] {
        m_options->m_bChoosePaperBySize = GetDlgItemAs<CButton>(IDC_PRINT_SIZE_PAPER_BY_SIZE)->GetCheck() ? 1 : 0;
        m_changed();
    });
    ShowOptions();
    return TRUE;
}

void CPrintSizePanel::ShowOptions()
{
    // Any layout without a radio button here is shown as Fit; the record itself is not changed by
    // that.
    int checked = IDC_PRINT_SIZE_FIT;
    switch (m_options->m_nLayout) {
    case kLayoutActualSize:
        checked = IDC_PRINT_SIZE_ACTUAL;
        break;
    case kLayoutShrink:
        checked = IDC_PRINT_SIZE_SHRINK;
        break;
    case kLayoutCustomScale:
        checked = IDC_PRINT_SIZE_CUSTOM;
        break;
    default:
        break;
    }
    for (int id : {IDC_PRINT_SIZE_FIT, IDC_PRINT_SIZE_ACTUAL, IDC_PRINT_SIZE_SHRINK, IDC_PRINT_SIZE_CUSTOM})
        GetDlgItemAs<CButton>(id)->SetCheck(id == checked ? 1 : 0);
    GetDlgItem(IDC_PRINT_SIZE_SCALE)->setEnabled(checked == IDC_PRINT_SIZE_CUSTOM);
    // A custom scale prints on the chosen paper: choosing paper by page size does not apply to it.
    GetDlgItem(IDC_PRINT_SIZE_PAPER_BY_SIZE)->setVisible(checked != IDC_PRINT_SIZE_CUSTOM);
    GetDlgItemAs<CButton>(IDC_PRINT_SIZE_PAPER_BY_SIZE)->SetCheck(m_options->m_bChoosePaperBySize ? 1 : 0);
}

double CPrintSizePanel::GetScalePercent() const
{
    return GetDlgItemAs<CPrintNumEdit>(IDC_PRINT_SIZE_SCALE)->GetDecimalValue();
}

void CPrintSizePanel::OnSizeChoice(int id)
{
    static constexpr std::pair<int, int> kLayouts[] = {{IDC_PRINT_SIZE_FIT, kLayoutFit},
                                                       {IDC_PRINT_SIZE_ACTUAL, kLayoutActualSize},
                                                       {IDC_PRINT_SIZE_SHRINK, kLayoutShrink},
                                                       {IDC_PRINT_SIZE_CUSTOM, kLayoutCustomScale}};
    // Each button stands for one layout. Picking one also turns m_bMultiple off, so the two cannot
    // both be in force.
    for (auto [button, layout] : kLayouts)
        if (button == id)
            m_options->SetLayout(layout);
    m_options->m_bMultiple = 0;
    // The field may have been filled while another layout was chosen, when OnScaleChanged ignores
    // it, so its value is taken over now: 150 becomes 1.5.
    if (id == IDC_PRINT_SIZE_CUSTOM)
        m_options->m_dScale = GetScalePercent() / 100.0;
    // Show first, then notify: the scale field and the paper box already fit the new layout when
    // the dialog lays out the sheet.
    ShowOptions();
    m_changed();
}

void CPrintSizePanel::OnScaleChanged()
{
    bool ok = false;
    // Reads the raw text, as it may be half typed. "75" stores 0.75; an empty field or "900"
    // returns early, and m_dScale keeps the last scale accepted.
    const double percent = GetDlgItem(IDC_PRINT_SIZE_SCALE)->GetWindowText().toDouble(&ok);
    // Only a scale within the range is taken; the field keeps what was typed until it is mended.
    if (!ok || percent < kMinScale || percent > kMaxScale || m_options->m_nLayout != kLayoutCustomScale)
        return;
    m_options->m_dScale = percent / 100.0;
    m_changed();
}

bool CPrintSizePanel::IsScaleValid() const
{
    // Judges the text and not m_dScale, which after a bad entry still holds the earlier scale and
    // would hide the error.
    bool ok = false;
    const double percent = GetDlgItem(IDC_PRINT_SIZE_SCALE)->GetWindowText().toDouble(&ok);
    return ok && percent >= kMinScale && percent <= kMaxScale;
}

#include "moc_PrintSizePanel.cpp"
