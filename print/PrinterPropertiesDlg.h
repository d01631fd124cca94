#pragma once
// A printer's own settings as the system reports them for it: the papers it takes (those the print
// dialog can show), the direction of the sheet, both sides when the printer can, and grayscale when
// it prints in colour. OK writes the choices into the settings it was given; Cancel leaves them.

#include "platform/Dialog.h"
#include "print/PrinterBackend.h"

class CComboBox;

class CPrinterPropertiesDlg : public CDialogEx {
    Q_OBJECT
public:
    // `printer` and `settings` outlive the dialog.
    CPrinterPropertiesDlg(const PrinterInfo& printer, PrinterSettings* settings, CWnd* parent = nullptr);

    // Whether the printer offers anything to choose here.
    static bool HasChoices(const PrinterInfo& printer);
    // The paper codes offered for the printer, in the print dialog's order.
    static std::vector<int> PaperCodesOf(const PrinterInfo& printer);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    CComboBox* Combo(int id) const;
    bool Checked(int id) const;
    // The selected item's data, `fallback` without a selection.
    int SelectedData(int id, int fallback) const;
    void SelectData(int id, int itemData);

    const PrinterInfo& m_printer;
    PrinterSettings* m_settings;
};
