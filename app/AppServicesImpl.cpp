/*
 * Holds the registries of tools, modules, sinks, handlers and observers and connects the
 * subsystems through them. Page-view input goes to the sink of the current tool alone, while the
 * Notify methods hand an event to a whole registry. Opening documents is passed to the document
 * template. The registries hold plain pointers: modules, the default tool, the base sink and the
 * font managers are owned here, and the other entries must stay alive until ReleaseAll empties the
 * lists.
 */
#include "app/AppServicesImpl.h"

#include "app/AppFactories.h"
#include "app/fonts/BrxEdtFontManager.h"
#include "engine/EngineHandles.h"
#include "engine/PdfDocument.h"
#include "platform/WinApp.h"

#include <cstring>

// The application object is itself the service hub. The cast gives null while there is no
// application object, or when it is of another class, and GetAppServices passes that null on.
CAppServices* GetAppHub() { return dynamic_cast<CAppServices*>(AfxGetApp()); }

IAppServices* GetAppServices() { return GetAppHub(); }

// -1 marks a cell as having no colour chosen in this run.
CAppServices::CAppServices() { m_cells.fill(-1); }

CAppServices::~CAppServices()
{
    // ReleaseAll may have run already at shut-down; it leaves its lists empty and its pointers
    // null, so a second call finds nothing to release. The font managers go last, after the
    // modules and tools that may still use them.
    ReleaseAll();
    m_fontManager.reset();
    m_faceList.reset();
}

void CAppServices::InitServices()
{
    // The current tool is dropped without a Deactivate call, and the colours chosen so far return
    // to their defaults.
    m_currentTool = nullptr;
    m_cells.fill(-1);
}

void CAppServices::ReleaseAll()
{
    // Modules first: they own their tools, handlers and sinks.
    const std::vector<IModule*> modules = std::move(m_modules);
    // The list was moved to a local one, so a module that comes back to the services from its
    // Release finds no modules registered and cannot disturb the loop.
    m_modules.clear();
    for (IModule* m : modules)
        if (m)
            m->Release(); // by hand: the services own their modules
    // Only forgotten, not deactivated: the tool may have been destroyed with its module just
    // above.
    m_currentTool = nullptr;
    if (m_handTool) {
        IPDFTool* hand = m_handTool;
        // Cleared before Release, so that a nested ReleaseAll could not release the tool a second
        // time.
        m_handTool = nullptr;
        hand->Release(); // by hand: the services own the default tool
    }
    m_baseSink.reset();
    // Every registry is emptied: whatever the modules registered is gone with them.
    m_tools.clear();
    m_docObservers.clear();
    m_viewSinks.clear();
    m_pageSinks.clear();
    m_docSinks.clear();
    m_textSinks.clear();
    m_annotHandlers.clear();
    m_selectionHandlers.clear();
    m_signatureSinks.clear();
}

void CAppServices::SetDocumentTemplate(std::unique_ptr<IDocumentTemplate> tmpl) { m_template = std::move(tmpl); }

// Takes ownership of both: the tool is released by hand in ReleaseAll, the sink goes with its
// unique_ptr. Neither is entered in the registries here, so a lookup by name finds them only if
// they are registered as well.
void CAppServices::SetDefaultToolAndSink(IPDFTool* hand, std::unique_ptr<IViewEventSink> base)
{
    m_handTool = hand;
    m_baseSink = std::move(base);
}

IDocServices* CAppServices::GetActiveDocument() { return m_template ? m_template->GetActiveDocument() : nullptr; }

IDocServices* CAppServices::OpenEngineDocument(IPdfEngineDocument* doc, const QString& title)
{
    if (!doc || !m_template)
        return nullptr;
    // false: the document is not marked as new and unsaved. On a null result, from here or from
    // the template, the engine document still belongs to the caller.
    return m_template->OpenEngineDocument(doc, title, false);
}

IDocServices* CAppServices::CreateBlankDocument(float width, float height, int pageCount, const QString& title)
{
    if (!m_template)
        return nullptr;
    EngineDocumentRef doc(PDSDK_NewDocument());
    // The engine answers 1 for a document made, 0 when it refused.
    if (!doc || doc->CreateNew(width, height, pageCount) != 1)
        return nullptr;
    // true marks the document as modified, since it has never been saved. The reference keeps
    // ownership during the call; if the template returns null, it frees the engine document on the
    // way out.
    IDocServices* services = m_template->OpenEngineDocument(doc.get(), title, true);
    if (services)
        (void)doc.release(); // the document owns it now
    return services;
}

IDocServices* CAppServices::OpenDocument(const QString& path)
{
    return m_template ? m_template->OpenDocumentFile(path) : nullptr;
}

int CAppServices::SetCurrentTool(const char* name, int flag)
{
    IPDFTool* tool = FindToolByName(name);
    // An unknown name gives 0 and leaves the current tool as it was.
    return tool ? SetCurrentToolObject(tool, flag) : 0;
}

// Switches tools in a fixed order: the old one is deactivated, the new one becomes current, then
// it is activated. Returns what Activate returns, 0 for a null tool, and 1 for the tool that is
// already current, which is not activated again and does not see the new flag.
int CAppServices::SetCurrentToolObject(IPDFTool* tool, int flag)
{
    if (!tool)
        return 0;
    if (tool == m_currentTool)
        return 1;
    // The old tool is no longer current while it deactivates, and learns which tool follows.
    if (IPDFTool* old = m_currentTool) {
        // While Deactivate runs there is no current tool, so input routed in the meantime finds no
        // sink and returns 0.
        m_currentTool = nullptr;
        old->Deactivate(tool);
    }
    // Set before Activate, so that input arriving during the activation already reaches the new
    // tool's sink.
    m_currentTool = tool;
    return tool->Activate(flag);
}

// Matches the exact spelling, case included, unlike the lookups of sinks and selection handlers
// below. The first match in the list wins, and null entries are skipped.
IPDFTool* CAppServices::FindToolByName(const char* name)
{
    if (!name)
        return nullptr;
    for (IPDFTool* t : m_tools)
        if (t && std::strcmp(t->GetName(), name) == 0)
            return t;
    return nullptr;
}

IModule* CAppServices::FindModuleByName(const char* name)
{
    if (!name)
        return nullptr;
    for (IModule* m : m_modules)
        if (m && std::strcmp(m->GetName(), name) == 0)
            return m;
    return nullptr;
}

// Builds the full font manager at the first request. If a read was started ahead, its faces are
// taken over, and get() blocks until the worker has finished; otherwise the faces are read here,
// on the calling thread.
CBrxEdtFontManager* CAppServices::GetFontManager()
{
    if (!m_fontManager) {
        m_fontManager = std::make_unique<CBrxEdtFontManager>();
        if (m_facesAhead.valid())
            m_fontManager->AddFaces(m_facesAhead.get()); // at most the rest of a read well begun
        else
            m_fontManager->EnumInstalledFonts();
    }
    return m_fontManager.get();
}

void CAppServices::ReadInstalledFacesAhead()
{
    // Nothing is started when the manager exists or a read is already pending. launch::async
    // forces a real thread, as the default policy could put the work off until get(). A future
    // from std::async also waits for its thread when it is destroyed, so a read under way at
    // shut-down is finished first.
    if (!m_fontManager && !m_facesAhead.valid())
        m_facesAhead = std::async(std::launch::async, EnumerateInstalledFaces);
}

// A second manager, kept apart from the one in GetFontManager: it is filled from the family list
// alone, so asking for it neither waits for the read ahead nor starts the full one.
const CBrxEdtFontManager* CAppServices::GetFaceList()
{
    if (!m_faceList) {
        m_faceList = std::make_unique<CBrxEdtFontManager>();
        m_faceList->AddFaces(ListInstalledFamilies());
    }
    return m_faceList.get();
}

// Common path of the Route methods below: looks up the sink at each call, so a tool change takes
// effect with the next event. Gives 0, meaning not handled, when there is no current tool or the
// tool has no sink.
template <class Fn> int CAppServices::Route(Fn fn)
{
    IViewEventSink* sink = GetCurrentToolEventSink();
    return sink ? fn(sink) : 0;
}

int CAppServices::RouteLButtonDown(CBrxEdtPage* page, ISelItem* e, UINT f, CPoint pt)
{
    return Route([&](IViewEventSink* s) { return s->OnLButtonDown(page, e, f, pt); });
}
int CAppServices::RouteLButtonUp(CBrxEdtPage* page, ISelItem* e, UINT f, CPoint pt)
{
    return Route([&](IViewEventSink* s) { return s->OnLButtonUp(page, e, f, pt); });
}
int CAppServices::RouteLButtonDblClk(CBrxEdtPage* page, ISelItem* e, UINT f, CPoint pt)
{
    return Route([&](IViewEventSink* s) { return s->OnLButtonDblClk(page, e, f, pt); });
}
int CAppServices::RouteMouseMove(CBrxEdtPage* page, ISelItem* e, UINT f, CPoint pt)
{
    return Route([&](IViewEventSink* s) { return s->OnMouseMove(page, e, f, pt); });
}
int CAppServices::RouteRButtonDown(CBrxEdtPage* page, ISelItem* e, UINT f, CPoint pt)
{
    return Route([&](IViewEventSink* s) { return s->OnRButtonDown(page, e, f, pt); });
}
int CAppServices::RouteRButtonUp(CBrxEdtPage* page, ISelItem* e, UINT f, CPoint pt)
{
    return Route([&](IViewEventSink* s) { return s->OnRButtonUp(page, e, f, pt); });
}
int CAppServices::RouteMouseWheel(CBrxEdtPage* page, ISelItem* e, UINT f, short delta, CPoint pt)
{
    return Route([&](IViewEventSink* s) { return s->OnMouseWheel(page, e, f, delta, pt); });
}

IViewEventSink* CAppServices::FindViewEventSink(const char* name)
{
    if (!name)
        return nullptr;
    const QString wanted = QString::fromLatin1(name);
    for (IViewEventSink* s : m_viewSinks)
        if (s && wanted.compare(QLatin1String(s->GetName()), Qt::CaseInsensitive) == 0)
            return s;
    return nullptr;
}

IViewEventSink* CAppServices::GetCurrentToolEventSink()
{
    return m_currentTool ? m_currentTool->GetEventSink() : nullptr;
}

// Asks the handlers in list order and returns the first that claims the annotation through IsMine,
// so the order matters if two would accept the same one.
CAnnotHandler* CAppServices::FindAnnotHandler(const QString& ownerName, void* annotation)
{
    if (ownerName.compare(QLatin1String("Annot"), Qt::CaseInsensitive) != 0)
        return nullptr;
    for (CAnnotHandler* h : m_annotHandlers)
        if (h && h->IsMine(annotation))
            return h;
    return nullptr;
}

CAnnotHandler* CAppServices::FindAnnotHandlerByType(int type)
{
    for (CAnnotHandler* h : m_annotHandlers)
        if (h && h->GetType() == type)
            return h;
    return nullptr;
}

ISelectionHandler* CAppServices::FindSelectionHandler(const char* name)
{
    if (!name)
        return nullptr;
    const QString wanted = QString::fromLatin1(name);
    for (ISelectionHandler* h : m_selectionHandlers)
        if (h && wanted.compare(QLatin1String(h->GetName()), Qt::CaseInsensitive) == 0)
            return h;
    return nullptr;
}

void CAppServices::NotifySignatureFileChosen(const QString& path)
{
    Broadcast(m_signatureSinks, [&](ISignatureFileSink* s) { s->OnSignatureFileChosen(path); });
}

// Indexes start at 1 and the array at 0: index 1 is m_cells[0] and index 28 is m_cells[27]. Other
// indexes, such as 0 or 29, are ignored.
void CAppServices::SetSetting(int index, int value)
{
    if (index >= 1 && index <= kSettingCells)
        m_cells[size_t(index - 1)] = value;
}

int CAppServices::GetSetting(int index)
{
    // An index out of range reads as -1, the same as a cell that was never set, so callers need no
    // check of their own.
    return index >= 1 && index <= kSettingCells ? m_cells[size_t(index - 1)] : -1;
}

void CAppServices::SetToolButtonPopup(UINT commandId, CWnd* popup)
{
    // Without the callback from the upper layers the request is dropped. A null popup is passed
    // on, since that is how a button is detached.
    if (m_toolButtonPopup)
        m_toolButtonPopup(commandId, popup);
}

void CAppServices::NotifyToolsFrameSize(int state)
{
    // Goes to the whole tool registry, not only to the current tool.
    Broadcast(m_tools, [&](IPDFTool* t) { t->OnFrameSize(state); });
}

// ---- broadcasts

void CAppServices::NotifyCurrentPageChanged(int page)
{
    Broadcast(m_pageSinks, [&](IPageEventSink* s) { s->OnCurrentPageChanged(page); });
}
void CAppServices::NotifyPagesStamped(IDocServices* doc, const std::vector<int>& pages)
{
    Broadcast(m_pageSinks, [&](IPageEventSink* s) { s->OnPagesStamped(doc, pages); });
}

// Defines one Notify method per observer event. BeforeInsertPages, for example, gives
// NotifyBeforeInsertPages(doc, index, count), which calls OnBeforeInsertPages with the same
// arguments on the registered observers. Params and Args are passed in their own parentheses, so
// that their commas do not split the macro's arguments.
#define VOREL_OBSERVER_BROADCAST(Name, Params, Args)                                                                   \
    void CAppServices::Notify##Name Params                                                                             \
    {                                                                                                                  \
        Broadcast(m_docObservers, [&](IPDFDocObserver* o) { o->On##Name Args; });                                      \
    }

// The name given here must match an On method of IPDFDocObserver, as it is pasted into both the
// Notify name and the call.
VOREL_OBSERVER_BROADCAST(BeforeInsertPages, (IDocServices * doc, int index, int count), (doc, index, count))
VOREL_OBSERVER_BROADCAST(AfterInsertPages, (IDocServices * doc, int index, int count), (doc, index, count))
VOREL_OBSERVER_BROADCAST(BeforeDeletePages, (IDocServices * doc, int first, int count), (doc, first, count))
VOREL_OBSERVER_BROADCAST(AfterDeletePages, (IDocServices * doc, int first, int count), (doc, first, count))
VOREL_OBSERVER_BROADCAST(BeforeReplacePages,
                         (IDocServices * doc, int first, IPdfEngineDocument* src, const std::vector<int>& pages),
                         (doc, first, src, pages))
VOREL_OBSERVER_BROADCAST(AfterReplacePages,
                         (IDocServices * doc, int first, IPdfEngineDocument* src, const std::vector<int>& pages),
                         (doc, first, src, pages))
VOREL_OBSERVER_BROADCAST(BeforeRotatePage, (IDocServices * doc, int page, int q), (doc, page, q))
VOREL_OBSERVER_BROADCAST(AfterRotatePage, (IDocServices * doc, int page, int q), (doc, page, q))
VOREL_OBSERVER_BROADCAST(BeforeSetPageBoxes, (IDocServices * doc, int page, const PdfRectF* a, const PdfRectF* b),
                         (doc, page, a, b))
VOREL_OBSERVER_BROADCAST(AfterSetPageBoxes, (IDocServices * doc, int page, const PdfRectF* a, const PdfRectF* b),
                         (doc, page, a, b))
VOREL_OBSERVER_BROADCAST(BeforeExtractPages,
                         (IDocServices * doc, const std::vector<int>& pages, IPdfEngineDocument* target),
                         (doc, pages, target))
VOREL_OBSERVER_BROADCAST(AfterExtractPages,
                         (IDocServices * doc, const std::vector<int>& pages, IPdfEngineDocument* target),
                         (doc, pages, target))
VOREL_OBSERVER_BROADCAST(BeforeMovePages, (IDocServices * doc, int destination, const std::vector<int>& pages),
                         (doc, destination, pages))
VOREL_OBSERVER_BROADCAST(AfterMovePages, (IDocServices * doc, int destination, const std::vector<int>& pages),
                         (doc, destination, pages))
VOREL_OBSERVER_BROADCAST(PageOperationRefused, (IDocServices * doc), (doc))
#undef VOREL_OBSERVER_BROADCAST

void CAppServices::NotifyDocumentActivated(IDocServices* doc)
{
    // Document events go to their own registry, m_docSinks; the page operations above go to
    // m_docObservers, so a listener that needs both must register in both.
    Broadcast(m_docSinks, [&](IDocEventSink* s) { s->OnDocumentActivated(doc); });
}
void CAppServices::NotifyDocumentDeactivated(IDocServices* doc)
{
    Broadcast(m_docSinks, [&](IDocEventSink* s) { s->OnDocumentDeactivated(doc); });
}
void CAppServices::NotifyDocumentClosing(IDocServices* doc)
{
    Broadcast(m_docSinks, [&](IDocEventSink* s) { s->OnDocumentClosing(doc); });
}
void CAppServices::NotifyBeforeSave(IDocServices* doc)
{
    Broadcast(m_docSinks, [&](IDocEventSink* s) { s->OnBeforeSave(doc); });
}
void CAppServices::NotifyAfterSave(IDocServices* doc)
{
    Broadcast(m_docSinks, [&](IDocEventSink* s) { s->OnAfterSave(doc); });
}
void CAppServices::NotifyFontChanged(int v)
{
    // The text-format notifications pass the value on unchanged to m_textSinks, whichever tool is
    // current. Each one carries a single property, so a sink learns of a change of font and of
    // size in two separate calls.
    Broadcast(m_textSinks, [&](ITextFormatSink* s) { s->SetFont(v); });
}
void CAppServices::NotifyFontSizeChanged(float v)
{
    Broadcast(m_textSinks, [&](ITextFormatSink* s) { s->SetFontSize(v); });
}
void CAppServices::NotifyAlignmentChanged(int v)
{
    Broadcast(m_textSinks, [&](ITextFormatSink* s) { s->SetAlignment(v); });
}
void CAppServices::NotifyItalicChanged(int v)
{
    Broadcast(m_textSinks, [&](ITextFormatSink* s) { s->SetItalic(v); });
}
void CAppServices::NotifyBoldChanged(int v)
{
    Broadcast(m_textSinks, [&](ITextFormatSink* s) { s->SetBold(v); });
}
void CAppServices::NotifyUnderlineChanged(int v)
{
    Broadcast(m_textSinks, [&](ITextFormatSink* s) { s->SetUnderline(v); });
}
void CAppServices::NotifyTextColorChanged(COLORREF v)
{
    Broadcast(m_textSinks, [&](ITextFormatSink* s) { s->SetTextColor(v); });
}
void CAppServices::NotifyScriptModeChanged(int v)
{
    Broadcast(m_textSinks, [&](ITextFormatSink* s) { s->SetScript(v); });
}
