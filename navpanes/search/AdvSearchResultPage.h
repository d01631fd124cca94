#pragma once
// The second page of the Advanced Search dialog: the searched text and place, a running count and
// the result tree, filled by the search worker while its button reads "Stop". Results reach the
// page as values posted to the window's thread and tagged with their search, so nothing of a
// stopped search is shown; a password the worker needs is asked here, on the window's thread.

#include "navpanes/search/AdvSearchRun.h"
#include "platform/Dialog.h"

#include <QFont>
#include <QImage>
#include <cstdint>
#include <map>
#include <memory>

class CAdvancedSearchDlg;
class CBrxEdtHoverButton;
class CSearchResultFileNode;
class CSearchResultTree;
class IDocPrompts;

class CAdvSearchResultPage : public CDialogEx {
    Q_OBJECT
public:
    enum Scope { kScopeNone = -1, kScopeCurrent = 0, kScopeOpen = 1, kScopeFolder = 2 };

    explicit CAdvSearchResultPage(CAdvancedSearchDlg* owner);
    ~CAdvSearchResultPage() override;

    void BeginSearch(int scope, const QString& text, const QString& location, bool matchCase, bool wholeWord,
                     bool includeComments, bool includeBookmarks, bool includeAttachments);
    // Stop while running; otherwise back to the criteria page with the tree emptied.
    void OnNewSearch();
    // Ends a running search at once (its worker is joined).
    void StopSearch();

    // Who asks for passwords (tests; the program's dialogs when not set).
    void SetPrompts(std::shared_ptr<IDocPrompts> prompts) { m_prompts = std::move(prompts); }

    bool IsRunning() const { return m_running; }
    int GetDocumentCount() const { return m_documents; }
    int GetInstanceCount() const { return m_instances; }
    CSearchResultTree* GetTree() const { return m_tree; }
    QString GetCountLine() const;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnPaint() override;
    void OnDestroy() override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    class Sink;
    // On the window's thread, for search `generation` only.
    void OnDocumentOpened(std::uint64_t generation);
    void OnPageHits(std::uint64_t generation, int file, const QString& path, const PdfSearchPageHits& page);
    void OnFileNotRead(std::uint64_t generation, const QString& path);
    void OnFinished(std::uint64_t generation);
    void AskPassword(std::shared_ptr<CAdvPasswordRequest> request);
    void ShowCounts();
    void ShowLocation(const QString& location);
    void SetIdle();
    std::vector<AdvSearchFile> OpenDocumentFiles(int scope) const;

    CAdvancedSearchDlg* m_owner;
    CBrxEdtHoverButton* m_button = nullptr;
    CSearchResultTree* m_tree = nullptr; // child
    QFont m_boldFont, m_normalFont;
    QString m_text, m_location, m_restingText, m_titleFormat, m_countFormat;
    bool m_matchCase = false, m_wholeWord = false;
    bool m_includeComments = false, m_includeBookmarks = false, m_includeAttachments = false;
    int m_scope = kScopeNone;
    int m_documents = 0, m_instances = 0;
    QStringList m_notRead;
    bool m_running = false;
    std::uint64_t m_generation = 0;
    std::unique_ptr<Sink> m_sink;
    std::unique_ptr<CAdvSearchRun> m_run;
    std::map<int, CSearchResultFileNode*> m_fileNodes; // nodes of this search by file number
    std::shared_ptr<IDocPrompts> m_prompts;
    QImage m_docIcon, m_hitIcon, m_expandedIcon, m_collapsedIcon;
};
