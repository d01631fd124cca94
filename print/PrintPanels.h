#pragma once
// The Poster, Multiple and Booklet panels of the print dialog. Like the Size panel, each writes
// the user's choices into the options record and tells the dialog to lay the sheet out again.

#include "platform/Dialog.h"
#include "resources/ResourceIds.h"

#include <functional>

class CPrintOptions;
class CPrintNumEdit;
class CComboBox;

// Shared by the panels: the options record, the dialog's "lay out again" and the number fields.
class CPrintPanel : public CDialogEx {
    Q_OBJECT
public:
    CPrintPanel(UINT templateId, CPrintOptions* options, std::function<void()> changed, CWnd* parent);

protected:
    CWnd* CreateControl(const DialogControlTemplate& item) override;
    // Enter does nothing here; Escape cancels the print dialog (a page's default).
    void OnOK() override {}
    CComboBox* Combo(int id) const;
    CPrintNumEdit* Number(int id) const;
    void Fill(int comboId, const QStringList& items, int selection);

    CPrintOptions* m_options;
    std::function<void()> m_changed;
};

// Poster: tile scale, the overlap of the tiles, cut marks, labels and tiling only pages larger
// than the sheet.
class CPrintPosterPanel : public CPrintPanel {
    Q_OBJECT
public:
    CPrintPosterPanel(CPrintOptions* options, std::function<void()> changed, CWnd* parent)
        : CPrintPanel(IDD_PRINT_POSTER, options, std::move(changed), parent)
    {
    }
    // The tile scale and the overlap as typed; false with the reason when either is out of range.
    bool Validate(QString* reason) const;

protected:
    BOOL OnInitDialog() override;
};

// Multiple: pages per sheet (presets or a typed grid), their order and a border round each page.
class CPrintMultiplePanel : public CPrintPanel {
    Q_OBJECT
public:
    // `perSheet` is told the new choice first, so the dialog can turn the sheet for two pages.
    CPrintMultiplePanel(CPrintOptions* options, std::function<void()> changed, std::function<void(int)> perSheet,
                        CWnd* parent)
        : CPrintPanel(IDD_PRINT_MULTIPLE, options, std::move(changed), parent), m_perSheet(std::move(perSheet))
    {
    }
    // The grid of the per-sheet choice into the options and the fields.
    void ApplyPerSheetChoice();

protected:
    BOOL OnInitDialog() override;

private:
    void OnGridTyped();
    std::function<void(int)> m_perSheet;
};

// Booklet: which sides are printed and the binding edge.
class CPrintBookletPanel : public CPrintPanel {
    Q_OBJECT
public:
    CPrintBookletPanel(CPrintOptions* options, std::function<void()> changed, CWnd* parent)
        : CPrintPanel(IDD_PRINT_BOOKLET, options, std::move(changed), parent)
    {
    }

protected:
    BOOL OnInitDialog() override;
};
