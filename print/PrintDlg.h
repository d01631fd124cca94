#pragma once
// The print dialog: the printer and its settings, copies, the pages to print, how pages go onto
// sheets (size, poster, several per sheet, booklet), both sides, and a preview of one sheet. The
// dialog is the job it prepares: Print hides it and runs the job with progress.

#include "platform/Dialog.h"
#include "print/PrintJob.h"
#include "ui/controls/SkinnedDialogFrame.h"

#include <QPoint>
#include <QPointer>

class CPrinterManager;
class CPrintPreviewCtrl;
class CPrintSizePanel;
class CPrintMultiplePanel;
class CPrintPosterPanel;
class CPrintBookletPanel;
class CSelectPagePane;
class CBrxEdtComboBox;
class CPrintNumEdit;
struct PrinterInfo;

class CPrintDlg : public CSkinnedDialogFrame, public CPrintJob {
    Q_OBJECT
public:
    CPrintDlg(CPrintOptions* options, CPrintDocSource* source, CPrinterManager* printers, IViewHost* host,
              CWnd* parent = nullptr);
    ~CPrintDlg() override;

    QString m_strCaption;   // the document's file name
    int m_bPrintAtOnce = 0; // print as soon as the dialog is up

    // The settings Print hands to the printer (after IDOK: those that printed).
    PrinterSettings CurrentSettings() const;
    // What of a printed job's settings the next print starts from.
    PrinterSettings SettingsToKeep(const PrinterSettings& printed) const;
    // The reason Print is refused, empty when the settings can print.
    QString ValidateSettings();
    // The layout computed again from the controls and the sheet shown again.
    void RefreshPreview();
    // 0 Size, 1 Poster, 2 Multiple, 3 Booklet.
    void ShowPanel(int index);
    void SelectPrinter(const QString& name);
    int PreviewSheetCount() { return m_sheetCount; }
    void ShowPreviewSheet(int sheet);
    // Shows the sheet of that tile (column, row) of the poster page in the preview.
    void GoToPosterTile(QPoint tile);
    // The poster page entry (index in the page list) whose tiles hold the sheet, with the sheet's
    // tile number in it in *tile; -1 when none does.
    int PosterEntryOfSheet(int sheet, int* tile) const;
    // Checks that handling's radio button (0 Size, 1 Poster, 2 Multiple, 3 Booklet) and applies it.
    void SelectHandlingButton(int index);
    CPrintPreviewCtrl* Preview() const { return m_preview; }
    // A poster preview shows one tile sheet as it prints (after a double-click) instead of the whole poster.
    bool PosterZoomed() const { return m_posterZoomed; }
    // The last run's result: 1 printed, 0 failed or cancelled, -1 none ran.
    int RunResult() const { return m_runResult; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    CWnd* CreateControl(const DialogControlTemplate& item) override;

private:
    void FillLists();
    void ShowLowResolutionNote();
    void FillPrinterList();
    void OnPrinterChanged();
    void OnPrinterProperties();
    // A skinned combo box of the dialog body reported a new selection.
    void OnComboChanged(int id);
    void OnPaperOrOrientationChanged();
    void OnRangeComboChanged();
    void OnRangeEditChanged();
    void OnHandling(int index);
    void SyncTwoUpOrientation(int choice);
    void UpdateSheetMetrics();
    void RebuildPageList();
    void UpdateNavigator();
    const PrinterInfo* SelectedPrinter() const;
    void LoadButtonIcons();
    CBrxEdtComboBox* Combo(int id) const;
    bool Checked(int id) const;
    void SetChecked(int id, bool on);
    int ComboData(int id, int fallback) const;
    void SelectComboData(int id, int data);
    bool ReadCopies(int* copies) const;

    CPrinterManager* m_printers;
    CPrintPreviewCtrl* m_preview = nullptr;
    CPrintNumEdit* m_copies = nullptr;
    QPointer<CSelectPagePane> m_navigator;
    CPrintSizePanel* m_sizePanel = nullptr;
    CPrintPosterPanel* m_posterPanel = nullptr;
    CPrintMultiplePanel* m_multiplePanel = nullptr;
    CPrintBookletPanel* m_bookletPanel = nullptr;
    PrinterSettings m_defaults; // the chosen printer's own settings
    QString m_rangeText;        // the custom range as typed
    int m_sheetCount = 0;
    bool m_posterZoomed = false;
    int m_orientationBeforeBooklet = 1;
    int m_bReady = 0;
    int m_runResult = -1;
};
