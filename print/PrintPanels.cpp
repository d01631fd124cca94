#include "print/PrintPanels.h"

#include "app/Language.h"
#include "platform/Controls.h"
#include "print/PrintNumEdit.h"
#include "print/PrintOptions.h"
#include "resources/ResourceIds.h"

namespace {
constexpr double kMinScale = 1, kMaxScale = 800; // percent
constexpr double kMaxOverlap = 2;                // inches
constexpr int kMaxGrid = 99;

QString PrintText(UINT id) { return LoadLangString("BrxPDFEdt", id); }
} // namespace

CPrintPanel::CPrintPanel(UINT templateId, CPrintOptions* options, std::function<void()> changed, CWnd* parent)
    : CDialogEx(templateId, parent), m_options(options), m_changed(std::move(changed))
{
}

CWnd* CPrintPanel::CreateControl(const DialogControlTemplate& item)
{
    if (item.className == QLatin1String("printnumedit"))
        return new CPrintNumEdit(this);
    return CDialogEx::CreateControl(item);
}

CComboBox* CPrintPanel::Combo(int id) const { return GetDlgItemAs<CComboBox>(id); }
CPrintNumEdit* CPrintPanel::Number(int id) const { return GetDlgItemAs<CPrintNumEdit>(id); }

void CPrintPanel::Fill(int comboId, const QStringList& items, int selection)
{
    CComboBox* combo = Combo(comboId);
    combo->ResetContent();
    for (const QString& item : items)
        combo->AddString(item);
    combo->SetCurSel(selection >= 0 && selection < items.size() ? selection : 0);
}

// --- Poster

BOOL CPrintPosterPanel::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    CPrintOptions& o = *m_options;
    Number(kScale)->SetDecimalRange(kMinScale, kMaxScale, std::clamp(o.m_dScale * 100, kMinScale, kMaxScale));
    Number(kScale)->SetStep(1);
    Number(kOverlap)->SetUnitRange(0, kMaxOverlap, std::clamp(o.m_dOverlap, 0.0, kMaxOverlap), 1);
    Number(kOverlap)->SetStepForUnit(0.001);
    GetDlgItemAs<CButton>(kCutMarks)->SetCheck(o.m_bCutMarks);
    GetDlgItemAs<CButton>(kLabels)->SetCheck(o.m_bLabels);
    GetDlgItemAs<CButton>(kLargeOnly)->SetCheck(o.m_bTileLargeOnly);
    auto check = [this](int id, int CPrintOptions::*member) {
        OnCommand(id, [this, id, member] {
            m_options->*member = GetDlgItemAs<CButton>(id)->GetCheck() ? 1 : 0;
            m_changed();
        });
    };
    check(kCutMarks, &CPrintOptions::m_bCutMarks);
    check(kLabels, &CPrintOptions::m_bLabels);
    check(kLargeOnly, &CPrintOptions::m_bTileLargeOnly);
    // Typed numbers count once they are within their range; the rest waits for Print's check.
    OnControlNotify(kScale, EN_CHANGE, [this] {
        bool ok = false;
        const double percent = GetDlgItem(kScale)->GetWindowText().toDouble(&ok);
        if (ok && percent >= kMinScale && percent <= kMaxScale) {
            m_options->m_dScale = percent / 100;
            m_changed();
        }
    });
    OnControlNotify(kOverlap, EN_CHANGE, [this] {
        bool ok = false;
        const double inches = GetDlgItem(kOverlap)->GetWindowText().toDouble(&ok);
        if (ok && inches >= 0 && inches <= kMaxOverlap) {
            m_options->m_dOverlap = inches;
            m_changed();
        }
    });
    return TRUE;
}

bool CPrintPosterPanel::Validate(QString* reason) const
{
    bool ok = false;
    const double percent = GetDlgItem(kScale)->GetWindowText().toDouble(&ok);
    if (!ok || percent < kMinScale || percent > kMaxScale) {
        *reason = LoadLangString(IDS_PRINT_TILE_SCALE_RANGE);
        return false;
    }
    const double inches = GetDlgItem(kOverlap)->GetWindowText().toDouble(&ok);
    if (!ok || inches < 0 || inches > kMaxOverlap) {
        *reason = LoadLangString(IDS_PRINT_OVERLAP_RANGE);
        return false;
    }
    return true;
}

// --- Multiple

BOOL CPrintMultiplePanel::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    CPrintOptions& o = *m_options;
    Fill(kPerSheet, {"2", "4", "6", "9", "16", PrintText(147)}, o.m_nPerSheetChoice);
    Fill(kOrder, {PrintText(148), PrintText(149), PrintText(150), PrintText(151)}, o.m_nPageOrder);
    Number(kColumns)->SetIntRange(1, kMaxGrid, o.m_nColumns);
    Number(kRows)->SetIntRange(1, kMaxGrid, o.m_nRows);
    GetDlgItemAs<CButton>(kBorder)->SetCheck(o.m_bPrintBorder);
    Number(kColumns)->setEnabled(o.m_nPerSheetChoice == 5);
    Number(kRows)->setEnabled(o.m_nPerSheetChoice == 5);
    OnControlNotify(kPerSheet, CBN_SELCHANGE, [this] { ApplyPerSheetChoice(); });
    OnControlNotify(kOrder, CBN_SELCHANGE, [this] {
        m_options->m_nPageOrder = std::max(0, Combo(kOrder)->GetCurSel());
        m_changed();
    });
    OnControlNotify(kColumns, EN_CHANGE, [this] { OnGridTyped(); });
    OnControlNotify(kRows, EN_CHANGE, [this] { OnGridTyped(); });
    OnCommand(kBorder, [this] {
        m_options->m_bPrintBorder = GetDlgItemAs<CButton>(kBorder)->GetCheck() ? 1 : 0;
        m_changed();
    });
    return TRUE;
}

void CPrintMultiplePanel::ApplyPerSheetChoice()
{
    CPrintOptions& o = *m_options;
    const int sel = Combo(kPerSheet)->GetCurSel();
    const int choice = sel >= 1 && sel <= 5 ? sel : 0;
    o.m_nPerSheetChoice = choice;
    if (m_perSheet)
        m_perSheet(choice);
    int columns = 0, rows = 0;
    o.GetPresetGrid(o.m_bMultiple, choice, &columns, &rows);
    if (columns > 0 && rows > 0) {
        Number(kColumns)->ShowInt(columns);
        Number(kRows)->ShowInt(rows);
        o.m_nColumns = columns;
        o.m_nRows = rows;
    }
    Number(kColumns)->setEnabled(choice == 5);
    Number(kRows)->setEnabled(choice == 5);
    o.m_nPreviewSheet = 0;
    o.m_nPreviewFirst = 0;
    m_changed();
}

void CPrintMultiplePanel::OnGridTyped()
{
    if (m_options->m_nPerSheetChoice != 5)
        return;
    bool okColumns = false, okRows = false;
    const int columns = GetDlgItem(kColumns)->GetWindowText().toInt(&okColumns);
    const int rows = GetDlgItem(kRows)->GetWindowText().toInt(&okRows);
    if (!okColumns || !okRows || columns < 1 || rows < 1 || columns > kMaxGrid || rows > kMaxGrid)
        return;
    m_options->m_nColumns = columns;
    m_options->m_nRows = rows;
    m_options->m_nPreviewSheet = 0;
    m_changed();
}

// --- Booklet

BOOL CPrintBookletPanel::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    CPrintOptions& o = *m_options;
    Fill(kSubset, {PrintText(144), PrintText(145), PrintText(146)}, o.m_nBookletSubset);
    // The list reads Left, Right; the record keeps 1 for left.
    Fill(kBinding, {PrintText(142), PrintText(143)}, o.m_nBookletBinding == 1 ? 0 : 1);
    OnControlNotify(kSubset, CBN_SELCHANGE, [this] {
        m_options->m_nBookletSubset = std::max(0, Combo(kSubset)->GetCurSel());
        m_options->m_nPreviewSheet = 0;
        m_changed();
    });
    OnControlNotify(kBinding, CBN_SELCHANGE, [this] {
        m_options->m_nBookletBinding = Combo(kBinding)->GetCurSel() == 1 ? 0 : 1;
        m_options->m_nPreviewSheet = 0;
        m_changed();
    });
    return TRUE;
}
