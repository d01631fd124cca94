#pragma once
// The application services: the registries through which the subsystems find each other (tools,
// modules, sinks, handlers, listeners), the current tool, the routing of page-view input to the
// current tool's sink, the per-run annotation colour cells and mode flags, and opening documents.

#include "app/Listeners.h"
#include "app/ToolInterfaces.h"
#include "platform/WinTypes.h"

#include <QString>

class CBrxEdtFontManager;
class CWnd;
class IDocServices;
class IPdfEngineDocument;

class IAppServices {
public:
    static constexpr int kSettingCells = 28;

    virtual void InitServices() = 0;
    virtual void ReleaseAll() = 0;

    // Documents (through the document template of the upper layers; null when there is none).
    virtual IDocServices* GetActiveDocument() = 0;
    virtual IDocServices* OpenEngineDocument(IPdfEngineDocument* doc, const QString& title) = 0;
    virtual IDocServices* CreateBlankDocument(float width, float height, int pageCount, const QString& title) = 0;
    virtual IDocServices* OpenDocument(const QString& path) = 0;

    // Tools.
    virtual void RegisterTool(IPDFTool* tool) = 0;
    virtual IPDFTool* GetCurrentTool() = 0;
    virtual int SetCurrentTool(const char* name, int flag) = 0;
    virtual int SetCurrentToolObject(IPDFTool* tool, int flag) = 0;
    virtual IPDFTool* FindToolByName(const char* name) = 0;
    virtual int GetToolCount() = 0;

    // Listener registries.
    virtual void RegisterDocObserver(IPDFDocObserver* observer) = 0;
    virtual int GetDocObserverCount() = 0;
    virtual IPDFDocObserver* GetDocObserver(int index) = 0;
    virtual void RegisterPageEventSink(IPageEventSink* sink) = 0;
    virtual int GetPageEventSinkCount() = 0;
    virtual IPageEventSink* GetPageEventSink(int index) = 0;
    virtual void RegisterDocEventSink(IDocEventSink* sink) = 0;
    virtual void RegisterTextFormatSink(ITextFormatSink* sink) = 0;
    virtual int GetTextFormatSinkCount() = 0;

    // Modules.
    virtual void RegisterModule(IModule* module) = 0;
    virtual int GetModuleCount() = 0;
    virtual IModule* FindModuleByName(const char* name) = 0;

    virtual CBrxEdtFontManager* GetFontManager() = 0;
    // Starts reading the installed faces of GetFontManager on a worker, once: loading every face
    // for its names takes long. A tool that edits text asks as it is chosen, so that its first
    // text bar does not read them on the window thread.
    virtual void ReadInstalledFacesAhead() = 0;
    // The installed families and their scripts as the font database lists them, read once a run
    // without opening a face (no PostScript names): what the page-design font boxes offer.
    virtual const CBrxEdtFontManager* GetFaceList() = 0;

    // Page-view input to the current tool's sink; 0 when nothing handled it.
    virtual int RouteLButtonDown(CBrxEdtPage* page, ISelItem* entry, UINT flags, CPoint pt) = 0;
    virtual int RouteLButtonUp(CBrxEdtPage* page, ISelItem* entry, UINT flags, CPoint pt) = 0;
    virtual int RouteLButtonDblClk(CBrxEdtPage* page, ISelItem* entry, UINT flags, CPoint pt) = 0;
    virtual int RouteMouseMove(CBrxEdtPage* page, ISelItem* entry, UINT flags, CPoint pt) = 0;
    virtual int RouteRButtonDown(CBrxEdtPage* page, ISelItem* entry, UINT flags, CPoint pt) = 0;
    virtual int RouteRButtonUp(CBrxEdtPage* page, ISelItem* entry, UINT flags, CPoint pt) = 0;
    virtual int RouteMouseWheel(CBrxEdtPage* page, ISelItem* entry, UINT flags, short delta, CPoint pt) = 0;

    // View-event sinks.
    virtual void RegisterViewEventSink(IViewEventSink* sink) = 0;
    virtual IViewEventSink* FindViewEventSink(const char* name) = 0; // ignoring case
    virtual IViewEventSink* GetCurrentToolEventSink() = 0;

    virtual void RegisterAnnotHandler(CAnnotHandler* handler) = 0;
    // Null unless the owner name is "Annot" (ignoring case).
    virtual CAnnotHandler* FindAnnotHandler(const QString& ownerName, void* annotation) = 0;
    virtual CAnnotHandler* FindAnnotHandlerByType(int type) = 0;
    virtual void RegisterSelectionHandler(ISelectionHandler* handler) = 0;
    virtual int GetSelectionHandlerCount() = 0;
    virtual ISelectionHandler* GetSelectionHandler(int index) = 0;
    virtual ISelectionHandler* FindSelectionHandler(const char* name) = 0; // ignoring case

    virtual void RegisterSignatureFileSink(ISignatureFileSink* sink) = 0;
    virtual void NotifySignatureFileChosen(const QString& path) = 0;

    // Colour cells 1..28 (annotation type code -> colour chosen this run, -1 for the default).
    virtual void SetSetting(int index, int value) = 0;
    virtual int GetSetting(int index) = 0;
    virtual void SetModeFlags(int flags) = 0;
    virtual int GetModeFlags() = 0;

    virtual void SetToolButtonPopup(UINT commandId, CWnd* popup) = 0;
    virtual void NotifyToolsFrameSize(int state) = 0;

protected:
    virtual ~IAppServices() = default;
};

// The services of the running application, or null before start-up and after shut-down.
IAppServices* GetAppServices();
