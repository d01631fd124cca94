/*
 * Holds the application's registries and passes notifications on to what is registered in them.
 * Callers hand in tools, modules, handlers, observers and sinks as raw pointers, which are
 * appended to vectors; lookups go by index, name or type, and notifications run over the lists in
 * order. A vector of raw pointers frees nothing by itself, so an object must stay alive for as
 * long as it is listed. Ownership is expressed by the unique_ptr members instead: the base sink,
 * two font managers and the document template.
 */
#pragma once
// The registries and notification hub behind IAppServices. The application object derives from
// it; tests use it on its own.

#include "app/AppServices.h"
#include "app/fonts/InstalledFaces.h"

#include <array>
#include <functional>
#include <future>
#include <memory>
#include <vector>

class IDocumentTemplate;

class CAppServices : public IAppServices {
public:
    // Constructor and destructor are defined out of line because IDocumentTemplate is only
    // forward-declared here: destroying m_template needs the complete type, so an inline
    // destructor would not compile where that type is unknown.
    CAppServices();
    ~CAppServices() override;
    CAppServices(const CAppServices&) = delete;
    CAppServices& operator=(const CAppServices&) = delete;

    void InitServices() override;
    void ReleaseAll() override;

    IDocServices* GetActiveDocument() override;
    IDocServices* OpenEngineDocument(IPdfEngineDocument* doc, const QString& title) override;
    IDocServices* CreateBlankDocument(float width, float height, int pageCount, const QString& title) override;
    IDocServices* OpenDocument(const QString& path) override;

    // Stored unchecked, like the other registrations here: a null or repeated pointer gets its own
    // entry and counts in GetToolCount.
    void RegisterTool(IPDFTool* tool) override { m_tools.push_back(tool); }
    IPDFTool* GetCurrentTool() override { return m_currentTool; }
    int SetCurrentTool(const char* name, int flag) override;
    int SetCurrentToolObject(IPDFTool* tool, int flag) override;
    IPDFTool* FindToolByName(const char* name) override;
    int GetToolCount() override { return int(m_tools.size()); }

    void RegisterDocObserver(IPDFDocObserver* o) override { m_docObservers.push_back(o); }
    int GetDocObserverCount() override { return int(m_docObservers.size()); }
    // Null for an index outside the list. Indexes shift on removal: in [A, B, C], removing A moves
    // B from 1 to 0, so a loop that counts upwards and removes the entry it stands on skips the
    // next one.
    IPDFDocObserver* GetDocObserver(int index) override { return At(m_docObservers, index); }
    void RegisterPageEventSink(IPageEventSink* s) override { m_pageSinks.push_back(s); }
    int GetPageEventSinkCount() override { return int(m_pageSinks.size()); }
    IPageEventSink* GetPageEventSink(int index) override { return At(m_pageSinks, index); }
    void RegisterDocEventSink(IDocEventSink* s) override { m_docSinks.push_back(s); }
    void RegisterTextFormatSink(ITextFormatSink* s) override { m_textSinks.push_back(s); }
    int GetTextFormatSinkCount() override { return int(m_textSinks.size()); }

    void RegisterModule(IModule* m) override { m_modules.push_back(m); }
    int GetModuleCount() override { return int(m_modules.size()); }
    IModule* FindModuleByName(const char* name) override;

    CBrxEdtFontManager* GetFontManager() override;
    void ReadInstalledFacesAhead() override;
    const CBrxEdtFontManager* GetFaceList() override;

    int RouteLButtonDown(CBrxEdtPage* page, ISelItem* entry, UINT flags, CPoint pt) override;
    int RouteLButtonUp(CBrxEdtPage* page, ISelItem* entry, UINT flags, CPoint pt) override;
    int RouteLButtonDblClk(CBrxEdtPage* page, ISelItem* entry, UINT flags, CPoint pt) override;
    int RouteMouseMove(CBrxEdtPage* page, ISelItem* entry, UINT flags, CPoint pt) override;
    int RouteRButtonDown(CBrxEdtPage* page, ISelItem* entry, UINT flags, CPoint pt) override;
    int RouteRButtonUp(CBrxEdtPage* page, ISelItem* entry, UINT flags, CPoint pt) override;
    int RouteMouseWheel(CBrxEdtPage* page, ISelItem* entry, UINT flags, short delta, CPoint pt) override;

    void RegisterViewEventSink(IViewEventSink* s) override { m_viewSinks.push_back(s); }
    IViewEventSink* FindViewEventSink(const char* name) override;
    IViewEventSink* GetCurrentToolEventSink() override;

    void RegisterAnnotHandler(CAnnotHandler* h) override { m_annotHandlers.push_back(h); }
    CAnnotHandler* FindAnnotHandler(const QString& ownerName, void* annotation) override;
    CAnnotHandler* FindAnnotHandlerByType(int type) override;
    void RegisterSelectionHandler(ISelectionHandler* h) override { m_selectionHandlers.push_back(h); }
    int GetSelectionHandlerCount() override { return int(m_selectionHandlers.size()); }
    ISelectionHandler* GetSelectionHandler(int index) override { return At(m_selectionHandlers, index); }
    ISelectionHandler* FindSelectionHandler(const char* name) override;

    void RegisterSignatureFileSink(ISignatureFileSink* s) override { m_signatureSinks.push_back(s); }
    void NotifySignatureFileChosen(const QString& path) override;

    void SetSetting(int index, int value) override;
    int GetSetting(int index) override;
    // Replaces the whole value rather than adding bits: with 4 set, SetModeFlags(1) leaves 1, not
    // 5. To add a flag, combine it with GetModeFlags first.
    void SetModeFlags(int flags) override { m_modeFlags = flags; }
    int GetModeFlags() override { return m_modeFlags; }

    void SetToolButtonPopup(UINT commandId, CWnd* popup) override;
    void NotifyToolsFrameSize(int state) override;

    // Removal (first equal entry; nothing when absent).
    virtual void RemoveDocObserver(IPDFDocObserver* o) { RemoveFirst(m_docObservers, o); }
    virtual void RemovePageEventSink(IPageEventSink* s) { RemoveFirst(m_pageSinks, s); }

    // Broadcasts, in registration order, over the listeners registered when the broadcast began.
    virtual void NotifyCurrentPageChanged(int page);
    virtual void NotifyPagesStamped(IDocServices* doc, const std::vector<int>& pages);
    virtual void NotifyBeforeInsertPages(IDocServices* doc, int index, int count);
    virtual void NotifyAfterInsertPages(IDocServices* doc, int index, int count);
    virtual void NotifyBeforeDeletePages(IDocServices* doc, int first, int count);
    virtual void NotifyAfterDeletePages(IDocServices* doc, int first, int count);
    virtual void NotifyBeforeReplacePages(IDocServices* doc, int first, IPdfEngineDocument* src,
                                          const std::vector<int>& pages);
    virtual void NotifyAfterReplacePages(IDocServices* doc, int first, IPdfEngineDocument* src,
                                         const std::vector<int>& pages);
    virtual void NotifyBeforeRotatePage(IDocServices* doc, int page, int quarterTurns);
    virtual void NotifyAfterRotatePage(IDocServices* doc, int page, int quarterTurns);
    virtual void NotifyBeforeSetPageBoxes(IDocServices* doc, int page, const PdfRectF* first, const PdfRectF* second);
    virtual void NotifyAfterSetPageBoxes(IDocServices* doc, int page, const PdfRectF* first, const PdfRectF* second);
    virtual void NotifyBeforeExtractPages(IDocServices* doc, const std::vector<int>& pages, IPdfEngineDocument* target);
    virtual void NotifyAfterExtractPages(IDocServices* doc, const std::vector<int>& pages, IPdfEngineDocument* target);
    virtual void NotifyBeforeMovePages(IDocServices* doc, int destination, const std::vector<int>& pages);
    virtual void NotifyAfterMovePages(IDocServices* doc, int destination, const std::vector<int>& pages);
    virtual void NotifyPageOperationRefused(IDocServices* doc);
    void NotifyDocumentActivated(IDocServices* doc);
    void NotifyDocumentDeactivated(IDocServices* doc);
    void NotifyDocumentClosing(IDocServices* doc);
    void NotifyBeforeSave(IDocServices* doc);
    void NotifyAfterSave(IDocServices* doc);
    void NotifyFontChanged(int fontIndex);
    void NotifyFontSizeChanged(float points);
    void NotifyAlignmentChanged(int alignment);
    void NotifyItalicChanged(int on);
    void NotifyBoldChanged(int on);
    void NotifyUnderlineChanged(int on);
    void NotifyTextColorChanged(COLORREF color);
    void NotifyScriptModeChanged(int mode);

    // The application object's start-up hands these in.
    void SetDocumentTemplate(std::unique_ptr<IDocumentTemplate> tmpl);
    // Borrowed: m_template keeps ownership, so the caller must not delete the result. Null until a
    // template has been set.
    IDocumentTemplate* GetDocumentTemplate() const { return m_template.get(); }
    // The default tool and sink, owned here until ReleaseAll.
    void SetDefaultToolAndSink(IPDFTool* hand, std::unique_ptr<IViewEventSink> base);
    // Until this is called the std::function is empty, and calling an empty one throws
    // std::bad_function_call, so code that uses it has to test it first.
    void SetToolButtonPopupHandler(std::function<void(UINT, CWnd*)> fn) { m_toolButtonPopup = std::move(fn); }

private:
    // Bounds-checked access for the index getters. A null result can mean a bad index or an entry
    // that was registered as null.
    template <class T> static T* At(const std::vector<T*>& v, int index)
    {
        // The sign test must come first: cast to size_t, -1 would become a huge index. With three
        // entries, 0 to 2 are valid and 3 gives null.
        return index >= 0 && index < int(v.size()) ? v[size_t(index)] : nullptr;
    }
    // Takes out one entry per call, so registrations and removals have to balance: removing A from
    // [A, B, A] leaves [B, A], and A is still notified once.
    template <class T> static void RemoveFirst(std::vector<T*>& v, T* p)
    {
        for (auto it = v.begin(); it != v.end(); ++it)
            if (*it == p) {
                // erase invalidates the iterator, so the loop has to end here instead of advancing
                // it.
                v.erase(it);
                return;
            }
    }
    // Calls fn on every non-null entry of a copy of the registry taken before the first call.
    template <class T, class Fn> static void Broadcast(const std::vector<T*>& v, Fn fn)
    {
        // The copy lets fn register or remove listeners without invalidating the loop. A listener
        // added meanwhile is first called by the next broadcast; one removed meanwhile is still
        // called by this one, so it must not be destroyed before the broadcast ends.
        const std::vector<T*> snapshot = v;
        for (T* p : snapshot)
            if (p)
                fn(p);
    }
    // Declared without a body here, so it can be instantiated only in a source file that also sees
    // its definition.
    template <class Fn> int Route(Fn fn);

    std::vector<IPDFTool*> m_tools;
    std::vector<IModule*> m_modules;
    std::vector<IPDFDocObserver*> m_docObservers;
    std::vector<IViewEventSink*> m_viewSinks;
    std::vector<IPageEventSink*> m_pageSinks;
    std::vector<IDocEventSink*> m_docSinks;
    std::vector<ITextFormatSink*> m_textSinks;
    std::vector<CAnnotHandler*> m_annotHandlers;
    std::vector<ISelectionHandler*> m_selectionHandlers;
    std::vector<ISignatureFileSink*> m_signatureSinks;
    // Null until a tool is made current, so users of GetCurrentTool have to allow for that.
    IPDFTool* m_currentTool = nullptr;
    // A raw pointer, unlike m_baseSink beside it: the member's own destruction does not free the
    // tool.
    IPDFTool* m_handTool = nullptr;
    std::unique_ptr<IViewEventSink> m_baseSink;
    std::unique_ptr<CBrxEdtFontManager> m_faceList;
    std::unique_ptr<CBrxEdtFontManager> m_fontManager;
    // get() can be called only once on a future; afterwards valid() is false, so test it before
    // waiting for the faces.
    std::future<std::vector<InstalledFace>> m_facesAhead;
    // Has no initializer, unlike m_modeFlags, so the cells hold indeterminate values until they
    // are filled; that must happen before the first read. Valid indexes run from 0 to
    // kSettingCells - 1.
    std::array<int, kSettingCells> m_cells;
    int m_modeFlags = 0;
    std::unique_ptr<IDocumentTemplate> m_template;
    std::function<void(UINT, CWnd*)> m_toolButtonPopup;
};

// The services object of the running application (null when there is none).
CAppServices* GetAppHub();
