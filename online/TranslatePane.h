#pragma once
// The floating translation pane over the page view: the service and the two languages in its
// title row, the translation below, and Insert, Copy, Nail and Close. It stays on its point of the
// page when the view scrolls or zooms, and can be dragged by its background. Translations run on
// a worker thread; a newer selection cancels the one still running.
#include "docview/TranslatePaneLink.h"
#include "engine/EngineTypes.h"
#include "online/Translation.h"
#include "platform/Dialog.h"
#include "platform/Wnd.h"
#include "ui/DrawButton.h"

#include <QFont>
#include <QImage>
#include <QPointer>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

class CBrxEdt_PDFView;
class CDrawButton;
class CDrawButtonGroup;
class CEdit;
class CMyComboBox;

class CTranslatePane : public CWnd, public ITranslatePane {
    Q_OBJECT
public:
    // parent: the page view (any window for a pane that has no page, as in tests).
    explicit CTranslatePane(CWnd* parent);
    ~CTranslatePane() override;
    // Builds the children and sizes the pane; FALSE when a control cannot be made.
    BOOL Create();

    CWnd* GetPaneWnd() override { return this; }
    void SetHostPage(CBrxEdtPage* page, IPDFTool* tool) override;
    int IsPinned() const override { return m_bPinned; }
    void SaveAnchor() override;
    void FollowAnchor() override;
    void SetSourceLines(CBrxEdtPage* page, const QStringList& lines) override;

    // What the result box shows (the translation, "Translating..." or the reason of a failure).
    QString GetResultText() const;
    bool IsTranslating() const { return m_busy; }
    CMyComboBox* GetCombo(int id) const;
    CDrawButton* FindButton(int command) const;
    // Presses and releases a title button as a click does.
    void ClickButton(int command);

    // The services' hosts and keys; unset: read from the settings at each translation.
    std::optional<TranslationConfig> m_config;

    int m_nService = 1;
    int m_nSourceKey = 0;
    int m_nTargetKey = -1;

protected:
    void OnPaint() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnTimer(UINT_PTR id) override;
    void OnLButtonDown(UINT flags, CPoint pt) override;
    void OnLButtonUp(UINT flags, CPoint pt) override;
    void OnMouseMove(UINT flags, CPoint pt) override;
    void OnMouseLeave() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    struct Job;
    void Layout();
    void StartTranslation();
    void OnTranslated(int generation, bool ok, const QString& text);
    void ReapJobs(bool all);
    CBrxEdtPage* Page() const;
    CDrawButton* HitButton(CPoint pt) const;
    void OnComboChanged(int id);

    CBrxEdt_PDFView* m_view;
    int m_pageIndex = -1;
    IPDFTool* m_tool = nullptr;
    QFont m_font;
    CMyComboBox* m_cboService = nullptr;
    CMyComboBox* m_cboSource = nullptr;
    CMyComboBox* m_cboTarget = nullptr;
    CEdit* m_editResult = nullptr;
    QStringList m_arrSourceLines;
    std::unique_ptr<CDrawButtonGroup> m_left, m_right;
    CDrawButtonTracker m_tracker{[this](CPoint pt) { return HitButton(pt); }};
    PdfPointF m_ptAnchor;
    int m_bPinned = 0;
    bool m_dragging = false;
    CRect m_dragStartRect;
    CPoint m_dragStartScreen;
    CRect m_titleRect;
    QImage m_arrow;
    CRect m_arrowRect;
    int m_bCreated = 0;
    // Workers: every one still running is cancelled when a newer translation starts, and all are
    // cancelled and joined when the pane goes.
    std::vector<std::pair<std::thread, std::shared_ptr<Job>>> m_jobs;
    int m_generation = 0;
    bool m_busy = false;
    QString m_translation;
};

// The tip shown before translation mode is switched on, until the user ticks "Don't show
// this message again." (setting "bShowPrompt" of "Common\TransMode", written at once).
class CTransPromptDlg : public CDialogEx {
    Q_OBJECT
public:
    explicit CTransPromptDlg(CWnd* parent = nullptr);

protected:
    BOOL OnInitDialog() override;
};

// Adds the translation-mode command and the translation pane to a document view.
class CVorelPDFView;
void InstallTranslateCommands(CVorelPDFView& view);
