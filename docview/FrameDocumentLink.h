#pragma once
// What the main window sees of a document: title, path, modified state, saving and the save prompt.

#include "frame/FrameDocView.h"

class CVorelPDFDoc;

class CFrameDocumentLink : public IFrameDocument {
public:
    explicit CFrameDocumentLink(CVorelPDFDoc* doc) : m_doc(doc) {}
    QString GetTitle() const override;
    QString GetPathName() const override;
    bool IsModified() const override;
    BOOL Save() override;
    bool HasEngineDocument() const override;
    // 1 save, 2 cancel, 0 do not save.
    int PromptSave(CWnd* parent) override;
    QString GetUndoStepName(bool redo) const override;

private:
    CVorelPDFDoc* m_doc;
};
