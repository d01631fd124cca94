#pragma once
// The undo entry of a change that rewrote a page as a whole (a selection moved or deleted, a
// paragraph removed): the page as captured before and after, put back exactly, so undo draws every
// pixel as before whatever the change rewrote. Named by the page's engine handle, so it survives
// regeneration and saving.

#include "app/UndoManager.h"
#include "document/EngineHandles.h"
#include "engine/PdfPage.h"

#include <functional>
#include <memory>

class CBrxEdtPage;
class CParaEditSession;
class IDocServices;

class CPageContentUndo : public IUndoItem {
public:
    // Takes over both states.
    CPageContentUndo(IDocServices* doc, CBrxEdtPage* page, const QString& name, IPdfEngineContentState* before,
                     IPdfEngineContentState* after, std::weak_ptr<CParaEditSession> session);

    void Release() override { delete this; }
    QString GetName() const override { return m_name; }
    void Undo() override { Apply(m_before.get()); }
    void Redo() override { Apply(m_after.get()); }

private:
    void Apply(const IPdfEngineContentState* state);

    IDocServices* m_doc;
    PdfPageHandle m_page;
    QString m_name;
    EngineRef<IPdfEngineContentState> m_before;
    EngineRef<IPdfEngineContentState> m_after;
    std::weak_ptr<CParaEditSession> m_session;
};

// Runs `change` on the page between two captures and records it as one undo entry named `name`.
// False (and no entry) when the page cannot be captured or `change` changed nothing.
bool RecordPageChange(CBrxEdtPage* page, const QString& name, const std::weak_ptr<CParaEditSession>& session,
                      const std::function<bool()>& change);
