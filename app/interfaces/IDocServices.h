#pragma once
// The service interface of an open document: every part of the program that works on a document holds this,
// never the document class.

#include "engine/EngineTypes.h"
#include "platform/WinTypes.h"

#include <QByteArray>
#include <QString>

#include <vector>

class IPdfEngineDocument;
class CBrxEdtPage;
class ISelItem;
class CUndoManager;

using PageList = std::vector<int>;

class IDocServices {
public:
    virtual IPdfEngineDocument* GetEngineDocument() = 0;
    virtual int GetPageCount() = 0;
    virtual CBrxEdtPage* GetPage(int index) = 0;
    virtual CBrxEdtPage* FindPageByEnginePage(PdfPageHandle handle) = 0;
    virtual CBrxEdtPage* GetCurrentPage(int* index) = 0;
    virtual int IsModified() = 0;
    virtual void SetModified(int modified) = 0;
    virtual int GetFlags() = 0;
    virtual QString GetPathName() = 0;

    // Page operations: each tells every document observer before and after, and records an undo item.
    // 1 when it ran; 0 without engine document or organiser, or with an empty list where one is needed.
    virtual int MovePages(int destination, const PageList& pages) = 0;
    virtual int InsertPages(int index, IPdfEngineDocument* source, const PageList& pages, int reserved1 = 0,
                            int reserved2 = 0, const QString& reserved3 = QString()) = 0;
    virtual int ExtractPages(const PageList& pages, IPdfEngineDocument* target) = 0;
    virtual int DeletePages(int index, int count) = 0;
    virtual int ReplacePages(int index, IPdfEngineDocument* source, const PageList& pages) = 0;
    virtual int RotatePage(int page, int rotation) = 0;
    // Before a command counts or takes pages of a long document (print, extract, split, insert):
    // the pages not read yet are checked, and a page found unreadable is left out at once, every
    // view following and the user told, so the pages the command offers are those there are.
    virtual void CheckAllPages() = 0;

    // 1 when written, 0 when cancelled or failed (a failure has been reported to the user).
    virtual int Save() = 0;
    virtual int SaveAs() = 0;

    virtual void SetAuxValue(int value) = 0;
    virtual ISelItem* GetCachedObject() = 0;
    virtual void SetCachedObject(const ISelItem* item) = 0;
    virtual int IsSelected(void* object) = 0;
    virtual int AddToSelection(const ISelItem* item) = 0;
    virtual int GetSelectionCount() = 0;
    virtual void ClearSelection() = 0;
    virtual void RemoveFromSelection(const ISelItem* item) = 0;
    virtual ISelItem* GetSelectionItem(int index) = 0;
    virtual void DispatchUpdateDrag(CBrxEdtPage* page, int part, CPoint press, CPoint last, CPoint now, int first) = 0;
    virtual void DispatchApplyDrag(CBrxEdtPage* page, int part, CPoint press, CPoint now) = 0;
    virtual int DispatchKeyDown(CBrxEdtPage* page, UINT key, UINT repeat, UINT flags) = 0;
    virtual int DispatchKeyUp(CBrxEdtPage* page, UINT key, UINT repeat, UINT flags) = 0;
    virtual int ContainsObject(void* object) = 0;
    virtual CUndoManager* GetUndoManager() = 0;
    virtual void ResolveUndoItems() = 0;
    virtual void GetPermissions(int* modify, int* assemble, int* annotate, int* fillForms, int* copy, int* extract,
                                int* modifyAnnotate) = 0;
    virtual int HasOwnerAccess() = 0;
    virtual int PromptPermissionPassword() = 0;

protected:
    virtual ~IDocServices() = default;
};
