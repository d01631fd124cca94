#pragma once
// The open document of one tab: its engine document, how it was opened, the pending security change, selection,
// modified flag and undo history, offered to the rest of the program through IDocServices.

#include "app/UndoManager.h"
#include "app/interfaces/IDocServices.h"
#include "app/interfaces/SelItem.h"
#include "document/DocPrompts.h"
#include "document/DocumentView.h"
#include "document/FileStamp.h"
#include "document/PendingSecurity.h"
#include "engine/EngineHandles.h"
#include "platform/CmdTarget.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class CVorelPDFDoc : public CCmdTarget, public IDocServices {
public:
    CVorelPDFDoc();
    ~CVorelPDFDoc() override;
    CVorelPDFDoc(const CVorelPDFDoc&) = delete;
    CVorelPDFDoc& operator=(const CVorelPDFDoc&) = delete;

    // The open road: reads the file, asks for its password up to three times, refuses files without pages.
    // FALSE when the document is not ready (the user has been told, unless they cancelled the password prompt).
    BOOL OnOpenDocument(const QString& path);
    // Tells the document-event sinks that the document closes.
    void OnCloseDocument();
    // The digest of the file as opened is read (it is read on a worker thread as the file opens).
    bool IsFileDigestRead() const { return m_fileDigest.IsRead(); }
    // Takes an engine document made in memory (blank, extracted, combined); 0 for null.
    int AttachEngineDocument(IPdfEngineDocument* doc, const QString& title);
    // "Untitled", or the first free "UntitledN.pdf" in the documents folder.
    static QString MakeNewDocumentPath();

    CPendingSecurity* GetPendingSecurity() { return &m_pendingSecurity; }
    QString GetPassword() const { return m_password; }
    // The permission (owner) password the user gave for this document, at opening or when asked
    // later; empty when unknown. Kept in memory only, wiped when the document goes.
    QString GetOwnerPassword() const { return m_ownerPassword; }

    const QString& GetTitle() const { return m_title; }
    void SetTitle(const QString& title);
    void SetPathName(const QString& path) { m_pathName = path; }
    bool IsCreatedInMemory() const { return m_createdInMemory; }

    void SetPrompts(std::unique_ptr<IDocPrompts> prompts) { m_prompts = std::move(prompts); }
    IDocPrompts* Prompts() { return m_prompts.get(); }

    // Windows showing this document, first added first.
    void AddView(IDocumentView* view);
    void RemoveView(IDocumentView* view);
    // The first window that shows a page view, or null.
    IDocumentView* GetPageViewHost() const;
    // The window of that page view, or null.
    CWnd* GetPageViewWnd() const;

    // IDocServices
    IPdfEngineDocument* GetEngineDocument() override { return m_engine.get(); }
    int GetPageCount() override;
    CBrxEdtPage* GetPage(int index) override;
    CBrxEdtPage* FindPageByEnginePage(PdfPageHandle handle) override;
    CBrxEdtPage* GetCurrentPage(int* index) override;
    int IsModified() override { return m_modified; }
    void SetModified(int modified) override;
    int GetFlags() override { return m_flags; }
    QString GetPathName() override { return m_pathName; }
    int MovePages(int destination, const PageList& pages) override;
    int InsertPages(int index, IPdfEngineDocument* source, const PageList& pages, int reserved1 = 0, int reserved2 = 0,
                    const QString& reserved3 = QString()) override;
    int ExtractPages(const PageList& pages, IPdfEngineDocument* target) override;
    int DeletePages(int index, int count) override;
    int ReplacePages(int index, IPdfEngineDocument* source, const PageList& pages) override;
    int RotatePage(int page, int rotation) override;
    int Save() override;
    int SaveAs() override;
    void SetAuxValue(int value) override { m_auxValue = value; }
    ISelItem* GetCachedObject() override { return m_cached.get(); }
    void SetCachedObject(const ISelItem* item) override;
    int IsSelected(void* object) override;
    int AddToSelection(const ISelItem* item) override;
    int GetSelectionCount() override { return int(m_selection.size()); }
    void ClearSelection() override { m_selection.clear(); }
    void RemoveFromSelection(const ISelItem* item) override;
    ISelItem* GetSelectionItem(int index) override;
    void DispatchUpdateDrag(CBrxEdtPage* page, int part, CPoint press, CPoint last, CPoint now, int first) override;
    void DispatchApplyDrag(CBrxEdtPage* page, int part, CPoint press, CPoint now) override;
    int DispatchKeyDown(CBrxEdtPage* page, UINT key, UINT repeat, UINT flags) override;
    int DispatchKeyUp(CBrxEdtPage* page, UINT key, UINT repeat, UINT flags) override;
    int ContainsObject(void* object) override { return IsSelected(object); }
    CUndoManager* GetUndoManager() override;
    void ResolveUndoItems() override;
    void GetPermissions(int* modify, int* assemble, int* annotate, int* fillForms, int* copy, int* extract,
                        int* modifyAnnotate) override;
    int HasOwnerAccess() override { return m_ownerAccess; }
    int PromptPermissionPassword() override;

    void CheckAllPages() override;

    // A page could not be read: when another program changed the file, the user is told (once).
    void CheckFileAfterUnreadablePage();

    // Before content of `source` comes in (pages, or with `stamped` a page stamped as a watermark or
    // background): false (the user told) when it would lose its protection; a document made here
    // takes that protection.
    bool KeepsProtectionOf(IPdfEngineDocument* source, bool stamped = false);

private:
    enum class SaveKind { InPlace, NewFile };
    int SaveTo(const QString& target, SaveKind kind);
    // Binds the engine document to the file just written; false (and the user told) when it cannot be read back.
    bool RebindTo(const QString& path);
    // Before a save to target: false (the user told, or a copy saved instead into *result) when
    // the document's file was changed by another program since it was read.
    bool FileStillOurs(const QString& target, int* result);
    // What became of the document's file since it was read.
    enum class FileOnDisk { Same, Gone, ChangedReadable, Overwritten };
    FileOnDisk CheckFileOnDisk();
    // After a before-notice, the engine refused the page operation: the observers are told; 0.
    int Refused();
    void NotifyTitleChanged();
    void AddToRecentFiles(const QString& path);
    // A long tree is checked as its pages are first read, on any thread; a page found unreadable
    // then mends the tree. The engine's notice reaches the window thread, where the mend is taken
    // as the change of pages it is.
    void WatchPageTreeMends();
    void FollowPageTreeMend();

    EngineDocumentRef m_engine;
    int m_ownerAccess = 0;
    QString m_password;
    QString m_ownerPassword;
    CPendingSecurity m_pendingSecurity;
    int m_auxValue = 0;
    std::unique_ptr<ISelItem> m_cached;
    int m_modified = 0;
    int m_flags = 0;
    std::vector<std::unique_ptr<ISelItem>> m_selection;
    bool m_createdInMemory = false;
    QString m_saveTarget;
    std::unique_ptr<CUndoManager> m_undo;

    QString m_title;
    QString m_pathName;
    QStringList m_clearPagesAgreed; // protected files whose pages the user let in here in the clear
    FileStamp m_fileStamp;          // the file as the engine document read it
    CFileDigest m_fileDigest;       // and its content
    bool m_toldFileChanged = false;
    std::vector<IDocumentView*> m_views;
    std::unique_ptr<IDocPrompts> m_prompts;
    std::unique_ptr<QObject> m_mendReceiver; // on the window thread: the engine's notices go to it
    int m_mendsFollowed = 0;
};
