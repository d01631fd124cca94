#pragma once
// The small prompts the page-design dialogs share: the page-range popup, the template-name
// prompt and the update-or-add prompt.

#include "platform/Dialog.h"
#include "resources/ResourceIds.h"

// What the page-range popup hands back, as the designer takes it: 0-based, -1 open.
struct DesignPageRange {
    int start = -1, end = -1;
    int odd = 1, even = 1;
    bool operator==(const DesignPageRange&) const = default;
};

// The popup's fields for a range (1-based from and to; subset 0 all, 1 even, 2 odd).
struct PageRangeFields {
    bool allPages = true;
    int from = 1, to = 1;
    int subset = 0;
    bool operator==(const PageRangeFields&) const = default;
};
PageRangeFields FieldsFromRange(const DesignPageRange& range, int pageCount);
// The range of confirmed fields: the last page clamped to the count; false when the range is
// empty (last below first, or a first page past the count).
bool RangeFromFields(const PageRangeFields& fields, int pageCount, DesignPageRange* range);
// Whether the range's odd or even choice leaves any page to stamp ("3 to 3, even pages" leaves none).
bool RangeHasPages(const DesignPageRange& range, int pageCount);
// What confirmed fields give: a range with pages, no range at all (last page below the first,
// or out of the document), or a range whose odd or even subset holds no page.
enum class RangeCheck { kOk, kNoRange, kNoPages };
RangeCheck CheckRangeFields(const PageRangeFields& fields, int pageCount);

class CBrxEdtComboBox;
class CGroupFrames;

// The page-range popup (IDD_PAGE_RANGE_POPUP): all pages or a customised first-to-last range, and a subset
// of them (all, even, odd). It opens under an anchor rectangle (above it when the screen ends
// below) and behaves as a drop-down: a left click outside confirms it as OK and Enter do, a right
// click outside ends it at once with IDCANCEL keeping the choice made so far, Esc gives back the
// range it was handed. The caller reads the public fields afterwards.
class CPagerangeDlg : public CDialogEx {
    Q_OBJECT
public:
    explicit CPagerangeDlg(CWnd* parent = nullptr);
    ~CPagerangeDlg() override;
    // With the window up and a new count, the boxes show 1 and the count.
    void SetPageCount(int count);
    // The designer's range (0-based, -1 open; odd and even flags), normalised and kept as the
    // choice Esc gives back.
    void SetRange(int start, int end, int odd, int even);
    // The fields as the designer takes them (the last page held to the document); false when
    // they form no range with pages.
    bool GetRange(DesignPageRange* range) const;
    // Whether the choice differs from the one SetRange gave.

    CRect m_rcAnchor;
    int m_nPageCount = 0;
    int m_bAllPages = 1;
    int m_nSubset = 0; // 0 all pages in range, 1 even pages only, 2 odd pages only
    int m_nFromPage = 1;
    int m_nToPage = -1;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnPaint() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PageRangeFields Fields() const;
    // The choice with the first and last pages as the boxes show them.
    PageRangeFields ShownFields() const;
    void UpdateControls();
    void SetAllPagesMode(bool all);
    void OnSubsetChanged();
    void OnRangeModeChanged();
    void OnFirstPageChanged();
    void StepFirstPage(int delta);
    void StepLastPage(int delta);
    // Shows a step's value in the box and keeps it in the field when the choice stays valid.
    void ShowStep(int boxId, int* field, int previous, int value);
    int BoxValue(int id) const;
    void SetBox(int id, int value);
    void Place();

    PageRangeFields m_saved;
    CBrxEdtComboBox* m_pRangeMode = nullptr; // children of the dialog
    CBrxEdtComboBox* m_pSubset = nullptr;
    CGroupFrames* m_groupFrames;
    bool m_rewriting = false;
};

// "Save current setting as:" (IDD_SAVE_TEMPLATE): keeps the name one a template file can have while it
// is typed (characters a file name cannot hold are taken out, a change past the longest name is
// undone, a tip under the box says why); OK is enabled only with a name.
class CSaveArtSettingDlg : public CDialogEx {
    Q_OBJECT
public:
    explicit CSaveArtSettingDlg(CWnd* parent = nullptr);
    QString m_strName;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void OnNameChanged();
    void ShowTip(UINT text);
    bool m_rewriting = false;
};

// What the save-template box keeps of a typed name: `typed` without the characters a file name
// cannot hold, or `previous` when it is longer than a template name may be. *problem gets the
// message id of what was changed (0 when nothing was).
QString CleanTemplateName(const QString& typed, const QString& previous, UINT* problem);

// Marks of the kind are already on the pages (IDD_DESIGN_EXISTS): 1 "Update Existing", 2 "Add New" (also
// Esc and closing).
class CWatermarkExistDlg : public CDialogEx {
    Q_OBJECT
public:
    explicit CWatermarkExistDlg(CWnd* parent = nullptr);
    // The kind's display-name id: 34076 watermark, 34077 background, 34078 header and footer.
    UINT m_nKindText = IDS_DESIGN_NAME_HEADER_FOOTER;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override { EndDialog(1); }
    void OnCancel() override { EndDialog(2); }
};
