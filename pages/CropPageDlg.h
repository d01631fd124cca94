#pragma once
// The crop settings: four margins inward from each page's media box, in inches, centimetres or
// millimetres, the pages to crop, and a preview with a box to drag. The dialog changes nothing; the
// crop command reads the margins (points) and the pages (0-based) after IDOK.

#include "platform/Dialog.h"

#include <vector>

class CBrxEdtNumberEdit;
class CCropPreviewWnd;
class IPdfEngineDocument;
class IPdfEnginePage;

// A length converted between units named by the ids of their texts (inches, centimetres,
// millimetres); an unknown unit leaves the value alone.
double ConvertLengthUnit(double value, int targetUnit, int sourceUnit);

class CCropPageDlg : public CDialogEx {
    Q_OBJECT
public:
    // `page` (may be null) gives the preview and the margins to start from.
    CCropPageDlg(IPdfEngineDocument* doc, IPdfEnginePage* page, CWnd* parent = nullptr);

    int m_nCurPage = -1;                                        // in: the current page index
    float m_fLeft = 0, m_fRight = 0, m_fTop = 0, m_fBottom = 0; // out: points
    std::vector<int> m_arrPages;                                // out: 0-based, ascending
    int m_nUnit = 0;                                            // the unit of the four boxes (text id)
    int m_nSubset = 0;                                          // the subset (text id; 0 until the list changes)

    // Called by the preview after a drag: margins in points.
    void SetMarginsFromPreview(float top, float bottom, float left, float right);
    CCropPreviewWnd* Preview() const { return m_preview; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    CWnd* CreateControl(const DialogControlTemplate& item) override;

private:
    CBrxEdtNumberEdit* Box(int id) const;
    void UpdatePreviewFromEdits();
    void OnUnitChosen();
    void SetAllPages(bool all);
    bool CollectPages();
    bool MarginsFitEveryPage() const;

    IPdfEngineDocument* m_doc;
    IPdfEnginePage* m_page;
    CCropPreviewWnd* m_preview = nullptr;
};
