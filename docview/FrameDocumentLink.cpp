/*
 * Answers the main window by forwarding to the document it points to, which must outlive this
 * link.
 */
#include "docview/FrameDocumentLink.h"

#include "app/UndoManager.h"
#include "document/VorelPDFDoc.h"
#include "docview/DocDialogs.h"

QString CFrameDocumentLink::GetTitle() const { return m_doc->GetTitle(); }

QString CFrameDocumentLink::GetPathName() const { return m_doc->GetPathName(); }

bool CFrameDocumentLink::IsModified() const { return m_doc->IsModified() != 0; }

BOOL CFrameDocumentLink::Save() { return m_doc->Save(); }

bool CFrameDocumentLink::HasEngineDocument() const { return m_doc->GetEngineDocument() != nullptr; }

QString CFrameDocumentLink::GetUndoStepName(bool redo) const
{
    CUndoManager* undo = m_doc->GetUndoManager();
    if (!undo)
        return {};
    // The position is the index of the next step to redo; the one to undo lies just before it. At
    // position 2 of 3, undo names item 1 and redo item 2; at 0, undo gives -1 and so an empty
    // name.
    const int index = redo ? undo->GetPosition() : undo->GetPosition() - 1;
    IUndoItem* item = index >= 0 && index < undo->GetCount() ? undo->GetItem(index) : nullptr;
    return item ? item->GetName() : QString();
}

int CFrameDocumentLink::PromptSave(CWnd* parent)
{
    CBrxEdt_SavePromptDlg prompt(m_doc->GetTitle(), parent);
    switch (prompt.DoModal()) {
    case IDOK:
        return 1;
    case IDNO:
        return 0;
    // Any other way of leaving the prompt counts as cancel.
    default:
        return 2;
    }
}
