/*
 * Lets the user set paper, direction, two-sided printing and gray for one printer, as far as that
 * printer can do them. OnInitDialog fills the controls from the caller's settings, and OnOK alone
 * writes back, so cancelling leaves the settings as they were. The settings are reached through a
 * pointer and must outlive the dialog. Each combo entry carries its value as item data, which
 * SelectData and SelectedData translate to and from the selection.
 */
#include "print/PrinterPropertiesDlg.h"

#include "app/Language.h"
#include "platform/Controls.h"
#include "print/PaperSizes.h"
#include "resources/ResourceIds.h"

#include <algorithm>

CPrinterPropertiesDlg::CPrinterPropertiesDlg(const PrinterInfo& printer, PrinterSettings* settings, CWnd* parent)
    : CDialogEx(IDD_PRINTER_PROPERTIES, parent), m_printer(printer), m_settings(settings)
{
}

std::vector<int> CPrinterPropertiesDlg::PaperCodesOf(const PrinterInfo& printer)
{
    // The result follows the order of OfferedPapers, not the printer's. A printer size that
    // matches no offered paper is left out.
    std::vector<int> codes;
    for (const OfferedPaper& paper : OfferedPapers()) {
        // A printer that names no papers takes every one.
        const bool takes = printer.pageSizes.empty() ||
                           std::any_of(printer.pageSizes.begin(), printer.pageSizes.end(),
                                       [&](const QPageSize& size) { return PaperCodeForPageSize(size) == paper.code; });
        if (takes)
            codes.push_back(paper.code);
    }
    return codes;
}

bool CPrinterPropertiesDlg::HasChoices(const PrinterInfo& printer)
{
    // The direction alone is already a choice, but one the print dialog offers itself: the printer
    // must add something of its own.
    return PaperCodesOf(printer).size() > 1 || printer.duplex || printer.color;
}

CComboBox* CPrinterPropertiesDlg::Combo(int id) const { return GetDlgItemAs<CComboBox>(id); }

bool CPrinterPropertiesDlg::Checked(int id) const { return GetDlgItemAs<CButton>(id)->GetCheck() != 0; }

// No selection is index -1, which has no item data, so the fallback stands in for it.
int CPrinterPropertiesDlg::SelectedData(int id, int fallback) const
{
    const int sel = Combo(id)->GetCurSel();
    return sel < 0 ? fallback : int(Combo(id)->GetItemData(sel));
}

void CPrinterPropertiesDlg::SelectData(int id, int itemData)
{
    CComboBox* combo = Combo(id);
    for (int i = 0; i < combo->GetCount(); ++i)
        if (int(combo->GetItemData(i)) == itemData) {
            combo->SetCurSel(i);
            return;
        }
    // Without a match nothing stays selected; OnInitDialog relies on this to notice a paper that
    // is not in the list.
    combo->SetCurSel(-1);
}

BOOL CPrinterPropertiesDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    SetWindowText(QStringLiteral("%1 - %2").arg(m_printer.name, GetWindowText()));
    const PrinterSettings& s = *m_settings;

    CComboBox* paper = Combo(IDC_PRINTER_PROPERTIES_PAPER_SIZE);
    const std::vector<int> codes = PaperCodesOf(m_printer);
    // Goes through OfferedPapers again because the codes alone do not carry the text to show.
    for (const OfferedPaper& offered : OfferedPapers())
        if (std::find(codes.begin(), codes.end(), offered.code) != codes.end())
            paper->SetItemData(paper->AddString(LoadLangString(offered.textId)), quintptr(offered.code));
    SelectData(IDC_PRINTER_PROPERTIES_PAPER_SIZE, PaperCodeForPageSize(s.pageSize));
    // The current paper is not among the printer's, so the first one is preselected, and OK will
    // then store that one.
    if (paper->GetCurSel() < 0 && paper->GetCount() > 0)
        paper->SetCurSel(0);

    CComboBox* orientation = Combo(IDC_PRINTER_PROPERTIES_ORIENTATION);
    orientation->SetItemData(orientation->AddString(LoadLangString(IDS_PRINT_PORTRAIT)), 1);
    orientation->SetItemData(orientation->AddString(LoadLangString(IDS_PRINT_LANDSCAPE)), 2);
    // Any stored value other than 2 is shown as portrait.
    SelectData(IDC_PRINTER_PROPERTIES_ORIENTATION, s.orientation == 2 ? 2 : 1);

    CComboBox* flip = Combo(IDC_PRINTER_PROPERTIES_FLIP);
    flip->SetItemData(flip->AddString(LoadLangString(IDS_PRINT_FLIP_LONG_EDGE)), quintptr(PrintDuplex::LongEdge));
    flip->SetItemData(flip->AddString(LoadLangString(IDS_PRINT_FLIP_SHORT_EDGE)), quintptr(PrintDuplex::ShortEdge));
    // Both must hold: settings that ask for long-edge duplex still show an unticked, disabled box
    // on a printer without duplex.
    const bool twoSided = m_printer.duplex && s.duplex != PrintDuplex::Simplex;
    GetDlgItemAs<CButton>(IDC_PRINTER_PROPERTIES_BOTH_SIDED)->SetCheck(twoSided ? 1 : 0);
    GetDlgItem(IDC_PRINTER_PROPERTIES_BOTH_SIDED)->setEnabled(m_printer.duplex);
    // One-sided settings preselect the long edge, so that a flip is already chosen when the user
    // ticks the box.
    SelectData(IDC_PRINTER_PROPERTIES_FLIP,
               int(s.duplex == PrintDuplex::ShortEdge ? PrintDuplex::ShortEdge : PrintDuplex::LongEdge));
    flip->setEnabled(twoSided);
    // Keeps the flip choice usable only while the box is ticked, as set up above for the start.
    OnCommand(IDC_PRINTER_PROPERTIES_BOTH_SIDED, [this] {
        GetDlgItem(IDC_PRINTER_PROPERTIES_FLIP)->setEnabled(Checked(IDC_PRINTER_PROPERTIES_BOTH_SIDED));
    });

    // A printer without colour prints gray whatever is chosen.
    GetDlgItemAs<CButton>(IDC_PRINTER_PROPERTIES_GRAYSCALE)->SetCheck(!m_printer.color || !s.color ? 1 : 0);
    GetDlgItem(IDC_PRINTER_PROPERTIES_GRAYSCALE)->setEnabled(m_printer.color);
    return TRUE;
}

void CPrinterPropertiesDlg::OnOK()
{
    PrinterSettings& s = *m_settings;
    const QPageSize paper = PageSizeForPaperCode(SelectedData(IDC_PRINTER_PROPERTIES_PAPER_SIZE, -1));
    // An invalid size leaves the earlier paper in place.
    if (paper.isValid())
        s.pageSize = paper;
    s.orientation = SelectedData(IDC_PRINTER_PROPERTIES_ORIENTATION, 1);
    // The flip counts only with the box ticked. Ticked with the short edge selected gives
    // ShortEdge; unticked gives Simplex, whatever the combo shows.
    s.duplex = m_printer.duplex && Checked(IDC_PRINTER_PROPERTIES_BOTH_SIDED)
                   ? PrintDuplex(SelectedData(IDC_PRINTER_PROPERTIES_FLIP, int(PrintDuplex::LongEdge)))
                   : PrintDuplex::Simplex;
    // The box says gray and the field says colour, hence the negation. A printer without colour
    // stores false even if the settings came in with true.
    s.color = m_printer.color && !Checked(IDC_PRINTER_PROPERTIES_GRAYSCALE);
    // Comes last, so the settings are complete before the base class handles OK.
    CDialogEx::OnOK();
}

#include "moc_PrinterPropertiesDlg.cpp"
