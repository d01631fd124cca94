/*
 * Builds the annotation tools, handlers and view-event sink and registers them with the host,
 * which gets plain pointers while the module keeps ownership. FillAnnotFactories puts Create in
 * the application's table; Create sets the host, which Init needs before it can register anything.
 * The registered objects live until Release deletes the module, so the host must not use them
 * after that.
 */
#include "annot/AnnotModule.h"

#include "annot/AnnotBoxHandler.h"
#include "annot/AnnotCommentHandler.h"
#include "annot/AnnotEventSink.h"
#include "annot/AnnotInkHandler.h"
#include "annot/AnnotLineHandler.h"
#include "annot/AnnotNoteHandler.h"
#include "annot/AnnotPolyHandler.h"
#include "annot/AnnotSettings.h"
#include "annot/BoxTool.h"
#include "annot/EraserTool.h"
#include "annot/LineTool.h"
#include "annot/NoteTool.h"
#include "annot/PencilTool.h"
#include "annot/PolyTool.h"
#include "annot/TextMarkupTool.h"
#include "annot/link/AnnotLinkHandler.h"
#include "annot/link/RectLinkTool.h"
#include "app/AppFactories.h"
#include "app/AppServices.h"
#include "engine/PdfAnnot.h"

IModule* CAnnotModule::Create(IAppServices* host)
{
    auto* module = new CAnnotModule();
    module->SetHost(host);
    return module;
}

// Runs through Release, as the destructor is protected. The tools go in the body; the sink and
// then the handlers follow as members are destroyed.
CAnnotModule::~CAnnotModule()
{
    CAnnotSettings::ReleaseInstance();
    for (IPDFTool* tool : m_tools)
        tool->Release(); // by hand: the module owns its tools
}

// Takes over the tool, which is given its host before the host learns of it.
void CAnnotModule::AddTool(IPDFTool* tool)
{
    tool->SetHost(m_host);
    m_tools.push_back(tool);
    m_host->RegisterTool(tool);
}

void CAnnotModule::AddHandler(std::unique_ptr<CAnnotHandlerBase> handler)
{
    // One object serves as both annotation handler and selection handler. Both registrations come
    // before the move, which leaves the local pointer null.
    m_host->RegisterAnnotHandler(handler.get());
    m_host->RegisterSelectionHandler(handler.get());
    m_handlers.push_back(std::move(handler));
}

void CAnnotModule::Init()
{
    if (!m_host)
        return;
    m_sink = std::make_unique<CAnnotEventSink>(m_host);
    m_host->RegisterViewEventSink(m_sink.get());
    // The tools and handlers built so far; the other annotation tools stay unregistered, so their
    // commands show disabled.
    AddTool(new CBoxTool("Rectangle", kPdfAnnotSquare));
    AddHandler(std::make_unique<CAnnotBoxHandler>(m_host, kPdfAnnotSquare, "Annot_Rect"));
    AddTool(new CBoxTool("Ellipse", kPdfAnnotCircle));
    AddHandler(std::make_unique<CAnnotBoxHandler>(m_host, kPdfAnnotCircle, "Annot_Ellipse"));
    static constexpr struct {
        const char* tool;
        int type;
    } kMarkups[] = {{"Highlight", kPdfAnnotHighlight},
                    {"Underline", kPdfAnnotUnderline},
                    {"Squiggly", kPdfAnnotSquiggly},
                    {"StrikeOut", kPdfAnnotStrikeOut},
                    {"Caret", kPdfAnnotCaret}};
    // Each row gives one tool and one handler, tied together by the annotation type.
    for (const auto& m : kMarkups) {
        AddTool(new CTextMarkupTool(m.tool, m.type));
        AddHandler(std::make_unique<CAnnotCommentHandler>(m_host, m.type));
    }
    AddTool(new CLineTool());
    AddHandler(std::make_unique<CAnnotLineHandler>(m_host));
    // Both names decay to const char* inside std::pair, so the two pairs share one type, as the
    // braced list requires.
    for (const auto& [tool, type] :
         {std::pair{"Polygon", int(kPdfAnnotPolygon)}, std::pair{"Polyline", int(kPdfAnnotPolyline)}}) {
        AddTool(new CPolyTool(tool, type));
        AddHandler(std::make_unique<CAnnotPolyHandler>(m_host, type));
    }
    AddTool(new CNoteTool());
    AddHandler(std::make_unique<CAnnotNoteHandler>(m_host));
    AddTool(new CPencilTool());
    // The eraser gets no handler of its own here; the ink handler added next is registered once,
    // after both tools.
    AddTool(new CEraserTool());
    AddHandler(std::make_unique<CAnnotInkHandler>(m_host));
    AddTool(new CRectLinkTool());
    AddHandler(std::make_unique<CAnnotLinkHandler>(m_host));
}

void FillAnnotFactories(AppFactories& f) { f.modules.push_back(&CAnnotModule::Create); }
