/*
 * Runs the dialogs that ask for a blank page count and for a page range with an odd or even
 * subset. Each fills its controls in OnInitDialog and copies them to members in OnOK, which stays
 * open on refused input. The spin arrows know nothing of the number they change: they pass a step
 * of 1 or -1 to a handler set by the dialog.
 */
#include "navpanes/PageDialogs.h"

#include "app/Language.h"
#include "navpanes/NavPaneTextIds.h"
#include "platform/Controls.h"
#include "platform/MessageBox.h"

#include <QToolButton>

namespace {

constexpr int kRangeBox = 1012, kSubsetCombo = 1163, kOfText = 1181, kCountBox = 1166, kCountSpin = 1179;

QString OfCount(int count) { return LoadLangString(IDS_PAGES_OF).replace(QLatin1String("%d"), QString::number(count)); }

void FillSubsets(CComboBox* combo)
{
    if (!combo)
        return;
    // Index = subset code: all, odd, even.
    combo->AddString(LoadLangString(IDS_SUBSET_ALL));
    // The order of these calls fixes the codes that SubsetPages tests, so a new entry belongs at
    // the end.
    combo->AddString(LoadLangString(IDS_SUBSET_ODD));
    combo->AddString(LoadLangString(IDS_SUBSET_EVEN));
    combo->SetCurSel(0);
}

} // namespace

CSpinArrows::CSpinArrows(CWnd* parent) : CWnd(parent)
{
    auto make = [this](Qt::ArrowType arrow, int step) {
        auto* b = new QToolButton(this);
        b->setArrowType(arrow);
        b->setAutoRepeat(true);
        // Keeps the keyboard focus in the number box while the arrows are clicked.
        b->setFocusPolicy(Qt::NoFocus);
        // The handler is looked up at each click, so it may be set after construction; until then
        // clicks do nothing.
        QObject::connect(b, &QToolButton::clicked, this, [this, step] {
            if (m_step)
                m_step(step);
        });
        return b;
    };
    m_up = make(Qt::UpArrow, 1);
    m_down = make(Qt::DownArrow, -1);
}

void CSpinArrows::OnSize(UINT, int cx, int cy)
{
    m_up->setGeometry(0, 0, cx, cy / 2);
    // The lower arrow takes the odd pixel: a height of 21 splits into 10 and 11.
    m_down->setGeometry(0, cy / 2, cx, cy - cy / 2);
}

// Page indexes count from 0, so even indexes are odd page numbers: from 0, 1, 2, 3 subset 1 keeps
// 0 and 2, which are pages 1 and 3. The input order is kept.
std::vector<int> SubsetPages(const std::vector<int>& pages, int subset)
{
    std::vector<int> kept;
    for (int p : pages)
        if (subset == 0 || (subset == 1 && p % 2 == 0) || (subset == 2 && p % 2 == 1))
            kept.push_back(p);
    return kept;
}

// ---- Insert Blank ----

CInsertBlankPagesDlg::CInsertBlankPagesDlg(CWnd* parent) : CDialogEx(IDD_INSERT_BLANK, parent) {}

CWnd* CInsertBlankPagesDlg::CreateControl(const DialogControlTemplate& item)
{
    // OnInitDialog looks this control up as CSpinArrows to attach the step handler, so it has to
    // be created as one.
    if (item.id == kCountSpin)
        return new CSpinArrows(this);
    return CDialogEx::CreateControl(item);
}

BOOL CInsertBlankPagesDlg::OnInitDialog()
{
    SetDlgItemText(kCountBox, QStringLiteral("1"));
    if (auto* spin = GetDlgItemAs<CSpinArrows>(kCountSpin))
        spin->SetStepHandler([this](int step) {
            // Text that is no number reads as 0, so either arrow then gives 1.
            const int value = std::clamp(GetDlgItemText(kCountBox).trimmed().toInt() + step, 1, kMaxBlankPages);
            SetDlgItemText(kCountBox, QString::number(value));
            m_nBlankCount = value;
        });
    return TRUE;
}

void CInsertBlankPagesDlg::OnOK()
{
    bool ok = false;
    const int value = GetDlgItemText(kCountBox).trimmed().toInt(&ok);
    // A count outside 1..1000 is refused here: the pages are made in memory at once.
    if (!ok || value < 1 || value > kMaxBlankPages) {
        MessageBox(this, LoadLangString(IDS_BLANK_COUNT_RANGE), QString(), MB_OK | MB_ICONWARNING);
        return;
    }
    m_nBlankCount = value;
    CDialogEx::OnOK();
}

// ---- Extract Pages ----

CExtractPageRangeDlg::CExtractPageRangeDlg(CWnd* parent) : CDialogEx(IDD_EXTRACT_PAGES, parent) {}

BOOL CExtractPageRangeDlg::OnInitDialog()
{
    // The current page counts from 0: index 4 is offered as "5,".
    SetDlgItemText(kRangeBox,
                   m_strInitRange.isEmpty() ? QString::number(m_nCurPage + 1) + QLatin1Char(',') : m_strInitRange);
    FillSubsets(GetDlgItemAs<CComboBox>(kSubsetCombo));
    SetDlgItemText(kOfText, OfCount(m_nPageCount));
    return TRUE;
}

void CExtractPageRangeDlg::OnOK()
{
    m_strRange = GetDlgItemText(kRangeBox);
    if (m_strRange.trimmed().isEmpty()) {
        MessageBox(this, LoadLangString(IDS_RANGE_MISSING), QString(), MB_OKCANCEL);
        return;
    }
    auto* combo = GetDlgItemAs<CComboBox>(kSubsetCombo);
    // A negative selection, meaning none, falls back to 0, all pages.
    m_nSubset = combo ? std::max(combo->GetCurSel(), 0) : 0;
    CDialogEx::OnOK();
}
