#pragma once
// The page dialogs of the thumbnails and the organiser: how many blank pages to insert and which
// pages to extract. They change no document; the commands read their members after IDOK.

#include "engine/EngineHandles.h"
#include "platform/Dialog.h"

#include <functional>

// An up-down control beside a number box: its arrows report a step of +1 or -1.
class CSpinArrows : public CWnd {
    Q_OBJECT
public:
    explicit CSpinArrows(CWnd* parent);
    void SetStepHandler(std::function<void(int step)> handler) { m_step = std::move(handler); }

protected:
    void OnSize(UINT type, int cx, int cy) override;

private:
    std::function<void(int)> m_step;
    QWidget* m_up = nullptr;
    QWidget* m_down = nullptr;
};

class CInsertBlankPagesDlg : public CDialogEx {
    Q_OBJECT
public:
    static constexpr int kMaxBlankPages = 1000;
    explicit CInsertBlankPagesDlg(CWnd* parent = nullptr);
    int m_nBlankCount = 1; // out

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    CWnd* CreateControl(const DialogControlTemplate& item) override;
};

class CExtractPageRangeDlg : public CDialogEx {
    Q_OBJECT
public:
    explicit CExtractPageRangeDlg(CWnd* parent = nullptr);
    int m_nCurPage = 0;     // in, 0-based
    int m_nPageCount = 0;   // in
    QString m_strInitRange; // in
    QString m_strRange;     // out, never empty after IDOK
    int m_nSubset = 0;      // out: 0 all, 1 odd page numbers, 2 even page numbers

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
};

// The pages of a range text (normalised as typed texts are) kept by a subset: 0 all, 1 odd page
// numbers, 2 even page numbers. Nothing is checked here.
std::vector<int> SubsetPages(const std::vector<int>& pages, int subset);

class CInsertFilesDlg : public CDialogEx {
    Q_OBJECT
public:
    explicit CInsertFilesDlg(CWnd* parent = nullptr);
    int m_nSourcePageCount = 0; // in
    int m_nTargetPageCount = 0; // in
    QString m_strSourcePath;    // in
    int m_nPlaceAt = 0;         // 0 first page, 1 last page, 2 the page in the box
    int m_nInsertAt = -1;       // in: a page preselecting "Page:"; out: the insertion index 0..target count
    int m_bAllPages = 1;        // out
    QString m_strRange;         // out (empty with All)
    int m_nSubset = 0;          // out

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void SetPlaceAt(int place);
    void SetAllPages(bool all);
};

class IDocPrompts;
class IPdfEngineDocument;

class CReplacePagesDlg : public CDialogEx {
    Q_OBJECT
public:
    CReplacePagesDlg(IDocPrompts* prompts, const QString& ownPath, CWnd* parent = nullptr);
    ~CReplacePagesDlg() override;
    int m_nFromPage = 0, m_nToPage = 0;             // in and out, 0-based
    int m_nTargetPageCount = 0;                     // in
    QString m_strTargetName;                        // in
    int m_nSourceFromPage = 0, m_nSourceToPage = 0; // out, 0-based
    int m_nSourcePageCount = 0;
    QString m_strSourcePath; // out, never empty after IDOK
    // The opened source; the caller takes it after IDOK (and releases it).
    EngineDocumentRef TakeSource();

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    CWnd* CreateControl(const DialogControlTemplate& item) override;

private:
    void OnBrowse();
    // A spin step on one box of a pair: bounded to 1..count, the pair kept in order.
    void Step(int box, int other, bool first, int count, int step);

    IDocPrompts* m_prompts;
    QString m_ownPath;
    EngineDocumentRef m_source;
};
