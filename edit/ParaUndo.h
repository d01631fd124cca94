#pragma once
// The undo entry of a paragraph change: the engine's record of the paragraph before and after,
// named by the page's engine handle, so it survives regeneration and saving. An entry made while
// a paragraph is being edited ends that edit run first and lets the editing session read the
// page again afterwards.

#include "app/UndoManager.h"
#include "document/EngineHandles.h"
#include "engine/PdfParagraph.h"

#include <memory>

class CParaEditSession;
class IDocServices;

class CParaUndoItem : public IUndoItem {
public:
    CParaUndoItem(IDocServices* doc, PdfPageHandle page, IPdfEngineParaUndo* record, const QString& name,
                  std::weak_ptr<CParaEditSession> session);

    void Release() override { delete this; }
    QString GetName() const override { return m_name; }
    void Undo() override { Apply(true); }
    void Redo() override { Apply(false); }
    const IPdfEngineParaUndo* Record() const { return m_record.get(); }

private:
    void Apply(bool undo);

    IDocServices* m_doc;
    PdfPageHandle m_page;
    EngineRef<IPdfEngineParaUndo> m_record;
    QString m_name;
    std::weak_ptr<CParaEditSession> m_session;
};
