#pragma once
// The commands on all selected annotations of a document: delete, copy, cut, paste and the keys
// (Delete, arrow nudges). Every annotation handler forwards its selection-handler commands here.

#include "app/ToolInterfaces.h"

class IAppServices;
class IPdfEngineAnnot;
class CBrxEdtPage;

class CAnnotSelection : public ISelectionHandler {
public:
    explicit CAnnotSelection(IAppServices* host) : m_host(host) {}

    const char* GetName() const override { return "Annot"; }
    int DeleteSelected(IDocServices* doc, ISelItem* entry);
    int CanCopy(IDocServices* doc, ISelItem* entry) override;
    int Copy(IDocServices* doc, ISelItem* entry) override;
    int CanCut(IDocServices* doc, ISelItem* entry) override { return CanCopy(doc, entry); }
    int Cut(IDocServices* doc, ISelItem* entry) override;
    int CanPaste(IDocServices* doc) override;
    int Paste(IDocServices* doc) override;
    int OnKeyDown(IDocServices* doc, ISelItem* entry, UINT key, UINT flags) override;
    int OnKeyUp(IDocServices*, ISelItem*, UINT, UINT) override { return 0; }

private:
    IAppServices* m_host;
};

// The annotate right of the document, owner access counted.
bool CanAnnotate(IDocServices* doc);
// Locked annotations (/F 128) may be selected but not moved, reshaped or deleted.
bool IsAnnotLocked(IPdfEngineAnnot* annot);
