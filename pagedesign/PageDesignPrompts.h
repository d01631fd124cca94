#pragma once
// The small prompts the page-design dialogs share: the page-range popup, the template-name
// prompt and the update-or-add prompt.

#include "platform/Dialog.h"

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
};
PageRangeFields FieldsFromRange(const DesignPageRange& range, int pageCount);
// The range of confirmed fields: the last page clamped to the count; false when the range is
// empty (last below first, or a first page past the count).
bool RangeFromFields(const PageRangeFields& fields, int pageCount, DesignPageRange* range);
// Whether the range's odd or even choice leaves any page to stamp ("3 to 3, even pages" leaves none).
bool RangeHasPages(const DesignPageRange& range, int pageCount);

// The page-range popup (dialog 395), shown under an anchor rectangle (above it when the screen
// ends below). It behaves as a drop-down: a left click outside confirms it as OK does, a right
// click outside closes it as Cancel. Its result applies only when it ends with IDOK.
class CPagerangeDlg : public CDialogEx {
    Q_OBJECT
public:
    explicit CPagerangeDlg(CWnd* parent = nullptr);
    void SetPageCount(int count) { m_nCount = count; }
    void SetRange(const DesignPageRange& range) { m_fields = FieldsFromRange(range, m_nCount); }
    DesignPageRange GetRange() const { return m_range; }
    CRect m_rcAnchor;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void EnableRangeBoxes();
    void Place();
    int m_nCount = 1;
    PageRangeFields m_fields;
    DesignPageRange m_range;
};

// "Save current setting as:" (dialog 399): keeps the name one a template file can have while it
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

// Marks of the kind are already on the pages (dialog 401): 1 "Update Existing", 2 "Add New" (also
// Esc and closing).
class CWatermarkExistDlg : public CDialogEx {
    Q_OBJECT
public:
    explicit CWatermarkExistDlg(CWnd* parent = nullptr);
    // The kind's display-name id: 34076 watermark, 34077 background, 34078 header and footer.
    UINT m_nKindText = 34078;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override { EndDialog(1); }
    void OnCancel() override { EndDialog(2); }
};
