#pragma once
// The record of one print run (copies, range, page list, layout, scaling, paper, marks) and one entry
// of its page list. The print command owns the record; the dialog, its panels and preview, the quick
// print and the print job read and write it.

#include <memory>
#include <vector>

class QFont;

// One slot of the print page list.
struct CPrintPageEntry {
    explicit CPrintPageEntry(int page) : m_nPage(page) {}

    int m_nPage;          // 0-based page index; -1 marks a blank slot that keeps its cell
    int m_nSheet = 0;     // 0-based sheet on which the entry prints
    int m_bInPreview = 0; // lies on the sheet shown in the preview
    int m_bPrintable = 0; // survived the filtering and takes part in printing and scaling
    float m_fWidth = 0;   // points, after the entry's rotation
    float m_fHeight = 0;  // points, after the entry's rotation
    double m_dViewScale = 1.0;
    double m_dTurnedViewScale = 1.0;
    double m_dScale = 1.0;  // page points at printer resolution -> sheet device pixels
    int m_nRotation = 0;    // quarter turns 0..3 applied when the page is drawn
    int m_nTileColumns = 1; // poster tiles across
    int m_nTileRows = 1;    // poster tiles down
    int m_nFirstTileSheet = 0;
    int m_bTiled = 1; // 0: a poster page that fits one sheet prints at its own size
    // Poster: the page's tiles print on the turned sheet (landscape for a portrait job and back),
    // because that needs fewer sheets. Each page keeps its own choice, so mixed page shapes tile
    // correctly in one run.
    int m_bTurnedSheet = 0;

    bool IsBlank() const { return m_nPage < 0; }
};

// Layouts (m_nLayout) and scale modes (m_nScaleMode).
enum PrintLayout : int {
    kLayoutActualSize = 0,
    kLayoutFit = 1,
    kLayoutShrink = 2,
    kLayoutMultiple = 3,
    kLayoutCustomScale = 4,
    kLayoutPoster = 5,
    kLayoutBooklet = 6
};

// Page ranges (m_nRange).
enum PrintRange : int { kRangeAll = 0, kRangeCurrentView = 1, kRangeCurrentPage = 2, kRangeCustom = 3 };

class CPrintOptions {
public:
    CPrintOptions();
    ~CPrintOptions();
    CPrintOptions(const CPrintOptions&) = delete;
    CPrintOptions& operator=(const CPrintOptions&) = delete;

    int m_bCopiesGiven = 0;
    int m_bCollateGiven = 0;
    int m_nCopies = 1;
    int m_bCollate = 0;
    std::vector<std::unique_ptr<CPrintPageEntry>> m_arrPages;
    int m_bReverse = 0;
    int m_bAutoCenter = 1;
    int m_bAutoRotate = 1;
    int m_bPrintBorder = 0;
    int m_bGrayscale = 0;
    int m_bChoosePaperBySize = 0;
    int m_bFromFile = 0;
    int m_bCutMarks = 0;
    int m_bLabels = 0;
    int m_bPrintAsImage = 0;
    int m_nRotateRequest = 0;
    int m_nExtraRotation = 0;
    int m_bMultiple = 0;
    int m_nOddEven = 0;
    int m_nScaleMode = 1;
    int m_nUserLayout = 1;
    int m_nPageOrder = 0;
    int m_nOrientation = 1; // 1 portrait, 2 landscape
    int m_nPrintWhat = 1;   // 0 document, 1 document and markups, 2 document and stamps, 3 form fields
    int m_nRange = 0;
    int m_nBookletSubset = 0;
    int m_nBookletBinding = 1; // 1 left, 0 right
    int m_nPaperSize = 9;      // paper code, 9 = A4
    int m_nPreviewSheet = 0;
    int m_nPageCount = 0;
    int m_nPreviewFirst = 0;
    int m_nColumns = 2;
    int m_nRows = 2;
    int m_nPerSheetChoice = 5;
    int m_nPosterColumns = 1;
    int m_nPosterRows = 1;
    int m_nLastPosterColumns = 0;
    int m_nLastPosterRows = 0;
    int m_bTileLargeOnly = 0;
    int m_nHoverTileColumn = -1;
    int m_nHoverTileRow = -1;
    int m_nSelTileColumn = -1;
    int m_nSelTileRow = -1;
    int m_nOffsetX = 0;
    int m_nOffsetY = 0;
    int m_bShowProgress = 1;
    int m_nTwoUpOrientation = 0;
    int m_nPrinterDpiX = 0;
    int m_nPrinterDpiY = 0;
    int m_nScreenDpiX = 0;
    int m_nScreenDpiY = 0;
    int m_nPaperHeight = 0;
    int m_nPaperWidth = 0;
    float m_fCellGap = 0.2f;
    float m_fMarginX = 0.02f;
    float m_fMarginY = 0.02f;
    double m_dOverlap = 0.005;
    double m_dPreviewScale = 1.0;
    double m_dScale = 1.0;
    int m_bOfferPrintWhat = 1;
    int m_nLayout = 1;
    int m_nHandling = -1;
    const QFont* m_pLabelFont = nullptr; // owned by the print dialog

    void ClearPages();
    void AddPage(int page);
    void InsertBlank(int index);
    // Columns (0), rows (1) or pages per sheet (2) of the grid; 1 without a grid.
    int GetGrid(int what) const;
    void GetPresetGrid(int multiple, int choice, int* columns, int* rows) const;
    static int RotateQuarter(int current, int request);
    int UsesChosenPaper() const;
    void SetLayout(int layout);
};
