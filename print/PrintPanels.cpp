/*
 * Connects the controls of three print panels to the options record they are given. Each panel
 * first fills its controls from the record and registers its handlers afterwards, so the handlers
 * are not yet in place while it fills. From then on a change is written to the record and
 * m_changed is called. Typed numbers reach the record only when they are within range; until then
 * it keeps the last accepted value, which is why the poster panel can also check the text itself.
 */
#include "print/PrintPanels.h"

#include "app/Language.h"
#include "platform/Controls.h"
#include "print/PrintNumEdit.h"
#include "print/PrintOptions.h"
#include "print/PrintTexts.h"
#include "resources/ResourceIds.h"

namespace {
constexpr double kMinScale = 1, kMaxScale = 800; // percent
constexpr double kMaxOverlap = 2;                // inches
constexpr int kMaxGrid = 99;

} // namespace

// The panel keeps a plain pointer to the record and its handlers write through it, so the record
// must outlive the panel.
CPrintPanel::CPrintPanel(UINT templateId, CPrintOptions* options, std::function<void()> changed, CWnd* parent)
    : CDialogEx(templateId, parent), m_options(options), m_changed(std::move(changed))
{
}

// Template items of this class name become number fields, which is what lets Number fetch them by
// that type; other items are left to the base class.
CWnd* CPrintPanel::CreateControl(const DialogControlTemplate& item)
{
    if (item.className == QLatin1String("printnumedit"))
        return new CPrintNumEdit(this);
    return CDialogEx::CreateControl(item);
}

// Callers use the result of Combo and Number unchecked, so the id must belong to a control of that
// type in the panel's template.
CComboBox* CPrintPanel::Combo(int id) const { return GetDlgItemAs<CComboBox>(id); }
CPrintNumEdit* CPrintPanel::Number(int id) const { return GetDlgItemAs<CPrintNumEdit>(id); }

void CPrintPanel::Fill(int comboId, const QStringList& items, int selection)
{
    CComboBox* combo = Combo(comboId);
    combo->ResetContent();
    for (const QString& item : items)
        combo->AddString(item);
    // A selection outside the list falls back to the first item: with six items, both -1 and 6
    // select 0.
    combo->SetCurSel(selection >= 0 && selection < items.size() ? selection : 0);
}

// --- Poster

BOOL CPrintPosterPanel::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    CPrintOptions& o = *m_options;
    // The record holds a factor and the field shows percent, so 1.5 appears as 150. The clamp
    // keeps the starting value inside the field's range; the record itself is not changed by it.
    Number(IDC_PRINT_POSTER_SCALE)
        ->SetDecimalRange(kMinScale, kMaxScale, std::clamp(o.m_dScale * 100, kMinScale, kMaxScale));
    Number(IDC_PRINT_POSTER_SCALE)->SetStep(1);
    // The overlap is kept in inches, so the field gets unit 1 and the text needs no conversion
    // when it is read back.
    Number(IDC_PRINT_POSTER_OVERLAP)->SetUnitRange(0, kMaxOverlap, std::clamp(o.m_dOverlap, 0.0, kMaxOverlap), 1);
    Number(IDC_PRINT_POSTER_OVERLAP)->SetStepForUnit(0.001);
    GetDlgItemAs<CButton>(IDC_PRINT_POSTER_CUT_MARKS)->SetCheck(o.m_bCutMarks);
    GetDlgItemAs<CButton>(IDC_PRINT_POSTER_LABELS)->SetCheck(o.m_bLabels);
    GetDlgItemAs<CButton>(IDC_PRINT_POSTER_LARGE_ONLY)->SetCheck(o.m_bTileLargeOnly);
    // The pointer to member lets one handler serve three boxes. id and member are captured by
    // value because the handler runs after this function has returned.
    auto check = [this](int id, int CPrintOptions::*member) {
        OnCommand(id, [this, id, member] {
            m_options->*member = GetDlgItemAs<CButton>(id)->GetCheck() ? 1 : 0;
            m_changed();
        });
    };
    check(IDC_PRINT_POSTER_CUT_MARKS, &CPrintOptions::m_bCutMarks);
    check(IDC_PRINT_POSTER_LABELS, &CPrintOptions::m_bLabels);
    check(IDC_PRINT_POSTER_LARGE_ONLY, &CPrintOptions::m_bTileLargeOnly);
    // Typed numbers count once they are within their range; the rest waits for Print's check.
    OnControlNotify(IDC_PRINT_POSTER_SCALE, EN_CHANGE, [this] {
        bool ok = false;
        const double percent = GetDlgItem(IDC_PRINT_POSTER_SCALE)->GetWindowText().toDouble(&ok);
        if (ok && percent >= kMinScale && percent <= kMaxScale) {
            m_options->m_dScale = percent / 100;
            m_changed();
        }
    });
    OnControlNotify(IDC_PRINT_POSTER_OVERLAP, EN_CHANGE, [this] {
        bool ok = false;
        const double inches = GetDlgItem(IDC_PRINT_POSTER_OVERLAP)->GetWindowText().toDouble(&ok);
        if (ok && inches >= 0 && inches <= kMaxOverlap) {
            m_options->m_dOverlap = inches;
            m_changed();
        }
    });
    return TRUE;
}

// Reads the fields and not the record, since rejected text never got into the record. The scale is
// checked first and only the first failure is reported; reason stays untouched on success.
bool CPrintPosterPanel::Validate(QString* reason) const
{
    bool ok = false;
    const double percent = GetDlgItem(IDC_PRINT_POSTER_SCALE)->GetWindowText().toDouble(&ok);
    if (!ok || percent < kMinScale || percent > kMaxScale) {
        *reason = LoadLangString(IDS_PRINT_TILE_SCALE_RANGE);
        return false;
    }
    const double inches = GetDlgItem(IDC_PRINT_POSTER_OVERLAP)->GetWindowText().toDouble(&ok);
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
    // The position in this list is the choice number GetPresetGrid expects: "6" is choice 2 and
    // the custom entry is 5. Reordering the items means changing both.
    Fill(IDC_PRINT_MULTIPLE_PER_SHEET, {"2", "4", "6", "9", "16", PrintText(IDS_PRINT_CUSTOM_SCALE)},
         o.m_nPerSheetChoice);
    Fill(IDC_PRINT_MULTIPLE_ORDER,
         {PrintText(IDS_PRINT_ORDER_HORIZONTAL), PrintText(IDS_PRINT_ORDER_HORIZONTAL_REVERSED),
          PrintText(IDS_PRINT_ORDER_VERTICAL), PrintText(IDS_PRINT_ORDER_VERTICAL_REVERSED)},
         o.m_nPageOrder);
    Number(IDC_PRINT_MULTIPLE_COLUMNS)->SetIntRange(1, kMaxGrid, o.m_nColumns);
    Number(IDC_PRINT_MULTIPLE_ROWS)->SetIntRange(1, kMaxGrid, o.m_nRows);
    GetDlgItemAs<CButton>(IDC_PRINT_MULTIPLE_BORDER)->SetCheck(o.m_bPrintBorder);
    Number(IDC_PRINT_MULTIPLE_COLUMNS)->setEnabled(o.m_nPerSheetChoice == 5);
    Number(IDC_PRINT_MULTIPLE_ROWS)->setEnabled(o.m_nPerSheetChoice == 5);
    OnControlNotify(IDC_PRINT_MULTIPLE_PER_SHEET, CBN_SELCHANGE, [this] { ApplyPerSheetChoice(); });
    OnControlNotify(IDC_PRINT_MULTIPLE_ORDER, CBN_SELCHANGE, [this] {
        // GetCurSel gives -1 without a selection, which is stored as the first order.
        m_options->m_nPageOrder = std::max(0, Combo(IDC_PRINT_MULTIPLE_ORDER)->GetCurSel());
        m_changed();
    });
    OnControlNotify(IDC_PRINT_MULTIPLE_COLUMNS, EN_CHANGE, [this] { OnGridTyped(); });
    OnControlNotify(IDC_PRINT_MULTIPLE_ROWS, EN_CHANGE, [this] { OnGridTyped(); });
    OnCommand(IDC_PRINT_MULTIPLE_BORDER, [this] {
        m_options->m_bPrintBorder = GetDlgItemAs<CButton>(IDC_PRINT_MULTIPLE_BORDER)->GetCheck() ? 1 : 0;
        m_changed();
    });
    return TRUE;
}

// m_bMultiple has to be set before this runs: without it GetPresetGrid answers 1 x 1, and that
// would replace the stored grid.
void CPrintMultiplePanel::ApplyPerSheetChoice()
{
    CPrintOptions& o = *m_options;
    const int sel = Combo(IDC_PRINT_MULTIPLE_PER_SHEET)->GetCurSel();
    const int choice = sel >= 1 && sel <= 5 ? sel : 0;
    o.m_nPerSheetChoice = choice;
    // Has to come before GetPresetGrid, whose answers for two and six pages depend on the
    // orientation fields.
    if (m_perSheet)
        m_perSheet(choice);
    int columns = 0, rows = 0;
    o.GetPresetGrid(o.m_bMultiple, choice, &columns, &rows);
    if (columns > 0 && rows > 0) {
        // The new choice is already in the record, so if showing a preset raises EN_CHANGE,
        // OnGridTyped returns at once and cannot store a half-updated pair.
        Number(IDC_PRINT_MULTIPLE_COLUMNS)->ShowInt(columns);
        Number(IDC_PRINT_MULTIPLE_ROWS)->ShowInt(rows);
        o.m_nColumns = columns;
        o.m_nRows = rows;
    }
    Number(IDC_PRINT_MULTIPLE_COLUMNS)->setEnabled(choice == 5);
    Number(IDC_PRINT_MULTIPLE_ROWS)->setEnabled(choice == 5);
    // Another grid spreads the pages over other sheets, so the preview starts again at the first.
    o.m_nPreviewSheet = 0;
    o.m_nPreviewFirst = 0;
    m_changed();
}

// Runs for either field but stores the grid only when both numbers are within 1..kMaxGrid. Typing
// 3 columns while the rows are empty changes nothing until the rows are filled in.
void CPrintMultiplePanel::OnGridTyped()
{
    if (m_options->m_nPerSheetChoice != 5)
        return;
    bool okColumns = false, okRows = false;
    const int columns = GetDlgItem(IDC_PRINT_MULTIPLE_COLUMNS)->GetWindowText().toInt(&okColumns);
    const int rows = GetDlgItem(IDC_PRINT_MULTIPLE_ROWS)->GetWindowText().toInt(&okRows);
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
    Fill(IDC_PRINT_BOOKLET_SUBSET,
         {PrintText(IDS_PRINT_BOOKLET_BOTH_SIDES), PrintText(IDS_PRINT_BOOKLET_FRONT_ONLY),
          PrintText(IDS_PRINT_BOOKLET_BACK_ONLY)},
         o.m_nBookletSubset);
    // The list reads Left, Right; the record keeps 1 for left.
    Fill(IDC_PRINT_BOOKLET_BINDING, {PrintText(IDS_PRINT_BINDING_LEFT), PrintText(IDS_PRINT_BINDING_RIGHT)},
         o.m_nBookletBinding == 1 ? 0 : 1);
    OnControlNotify(IDC_PRINT_BOOKLET_SUBSET, CBN_SELCHANGE, [this] {
        m_options->m_nBookletSubset = std::max(0, Combo(IDC_PRINT_BOOKLET_SUBSET)->GetCurSel());
        m_options->m_nPreviewSheet = 0;
        m_changed();
    });
    OnControlNotify(IDC_PRINT_BOOKLET_BINDING, CBN_SELCHANGE, [this] {
        // Position 1 (right) is stored as 0; position 0 and a missing selection both give 1, left.
        m_options->m_nBookletBinding = Combo(IDC_PRINT_BOOKLET_BINDING)->GetCurSel() == 1 ? 0 : 1;
        m_options->m_nPreviewSheet = 0;
        m_changed();
    });
    return TRUE;
}

#include "moc_PrintPanels.cpp"
