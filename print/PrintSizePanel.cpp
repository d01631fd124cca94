#include "print/PrintSizePanel.h"

#include "platform/Controls.h"
#include "print/PrintNumEdit.h"
#include "print/PrintOptions.h"

namespace {
constexpr double kMinScale = 1, kMaxScale = 800;
}

CPrintSizePanel::CPrintSizePanel(CPrintOptions* options, std::function<void()> changed, CWnd* parent)
    : CDialogEx(kTemplate, parent), m_options(options), m_changed(std::move(changed))
{
}

CWnd* CPrintSizePanel::CreateControl(const DialogControlTemplate& item)
{
    if (item.className == QLatin1String("printnumedit"))
        return new CPrintNumEdit(this);
    return CDialogEx::CreateControl(item);
}

BOOL CPrintSizePanel::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    auto* scale = GetDlgItemAs<CPrintNumEdit>(kScale);
    scale->SetDecimalRange(kMinScale, kMaxScale, std::clamp(m_options->m_dScale * 100, kMinScale, kMaxScale));
    scale->SetStep(1);
    for (int id : {kFit, kActual, kShrink, kCustom})
        OnCommand(id, [this, id] { OnSizeChoice(id); });
    OnControlNotify(kScale, EN_CHANGE, [this] { OnScaleChanged(); });
    OnCommand(kPaperBySize, [this] {
        m_options->m_bChoosePaperBySize = GetDlgItemAs<CButton>(kPaperBySize)->GetCheck() ? 1 : 0;
        m_changed();
    });
    ShowOptions();
    return TRUE;
}

void CPrintSizePanel::ShowOptions()
{
    int checked = kFit;
    switch (m_options->m_nLayout) {
    case kLayoutActualSize:
        checked = kActual;
        break;
    case kLayoutShrink:
        checked = kShrink;
        break;
    case kLayoutCustomScale:
        checked = kCustom;
        break;
    default:
        break;
    }
    for (int id : {kFit, kActual, kShrink, kCustom})
        GetDlgItemAs<CButton>(id)->SetCheck(id == checked ? 1 : 0);
    GetDlgItem(kScale)->setEnabled(checked == kCustom);
    GetDlgItemAs<CButton>(kPaperBySize)->SetCheck(m_options->m_bChoosePaperBySize ? 1 : 0);
}

double CPrintSizePanel::GetScalePercent() const { return GetDlgItemAs<CPrintNumEdit>(kScale)->GetDecimalValue(); }

void CPrintSizePanel::OnSizeChoice(int id)
{
    static constexpr std::pair<int, int> kLayouts[] = {
        {kFit, kLayoutFit}, {kActual, kLayoutActualSize}, {kShrink, kLayoutShrink}, {kCustom, kLayoutCustomScale}};
    for (auto [button, layout] : kLayouts)
        if (button == id)
            m_options->SetLayout(layout);
    m_options->m_bMultiple = 0;
    if (id == kCustom)
        m_options->m_dScale = GetScalePercent() / 100.0;
    ShowOptions();
    m_changed();
}

void CPrintSizePanel::OnScaleChanged()
{
    bool ok = false;
    const double percent = GetDlgItem(kScale)->GetWindowText().toDouble(&ok);
    // Only a scale within the range is taken; the field keeps what was typed until it is mended.
    if (!ok || percent < kMinScale || percent > kMaxScale || m_options->m_nLayout != kLayoutCustomScale)
        return;
    m_options->m_dScale = percent / 100.0;
    m_changed();
}

bool CPrintSizePanel::IsScaleValid() const
{
    bool ok = false;
    const double percent = GetDlgItem(kScale)->GetWindowText().toDouble(&ok);
    return ok && percent >= kMinScale && percent <= kMaxScale;
}
