#pragma once
// The clipboard commands of selected images ("ImgObj") and paths ("PathObj") for the page view's
// Copy, Cut and Paste when the touch-up tool leaves them to the selection.

#include "app/ToolInterfaces.h"

class CPageObjSelectionHandler : public ISelectionHandler {
public:
    explicit CPageObjSelectionHandler(const char* name) : m_name(name) {}
    const char* GetName() const override { return m_name; }
    int CanCopy(IDocServices* doc, ISelItem* entry) override;
    int Copy(IDocServices* doc, ISelItem* entry) override;
    int CanCut(IDocServices* doc, ISelItem* entry) override;
    int Cut(IDocServices* doc, ISelItem* entry) override;
    int CanPaste(IDocServices* doc) override;
    int Paste(IDocServices* doc) override;

private:
    const char* m_name;
};
