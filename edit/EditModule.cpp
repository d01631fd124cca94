#include "edit/EditModule.h"

#include "app/AppServices.h"
#include "edit/AddImageTool.h"
#include "edit/ContentSelection.h"
#include "edit/PageObjSelectionHandler.h"
#include "edit/ParaEditSession.h"
#include "edit/ParagraphFrames.h"
#include "edit/TouchUpTool.h"

#include <functional>

namespace {

// A document that is closing, losing the front or being saved takes the text editing out of its
// page first, so the session never holds a page that is gone or read before the save. Pages whose
// content changed are read again for their paragraph frames, and by the session when it is on one.
class CParaDocNotices : public IDocEventSink, public IPageEventSink {
public:
    CParaDocNotices(std::weak_ptr<CParaEditSession> session, std::weak_ptr<CContentSelection> content,
                    std::weak_ptr<paraframe::CPageParagraphs> frames, std::function<void(IDocServices*)> applyKept)
        : m_session(std::move(session)), m_content(std::move(content)), m_frames(std::move(frames)),
          m_applyKept(std::move(applyKept))
    {
    }
    void OnDocumentDeactivated(IDocServices* doc) override { Forget(doc); }
    void OnDocumentClosing(IDocServices* doc) override
    {
        Forget(doc);
        if (const auto content = m_content.lock())
            content->Forget(doc);
        if (const auto frames = m_frames.lock())
            frames->Forget(doc);
    }
    void OnPagesStamped(IDocServices* doc, const std::vector<int>& pages) override
    {
        if (const auto frames = m_frames.lock())
            frames->Changed(doc, pages);
        if (const auto content = m_content.lock())
            content->PagesChanged(doc, pages);
        if (const auto session = m_session.lock())
            session->PagesChanged(doc, pages);
    }
    void OnBeforeSave(IDocServices* doc) override
    {
        // Keys typed before the save are in the file, also those kept for a page read aside.
        m_applyKept(doc);
        Forget(doc);
    }

private:
    void Forget(IDocServices* doc)
    {
        if (const auto session = m_session.lock())
            session->Forget(doc);
    }
    std::weak_ptr<CParaEditSession> m_session;
    std::weak_ptr<CContentSelection> m_content;
    std::weak_ptr<paraframe::CPageParagraphs> m_frames;
    std::function<void(IDocServices*)> m_applyKept;
};

} // namespace

CEditContentModule::~CEditContentModule()
{
    if (m_touchUp)
        m_touchUp->Release(); // by hand: the module owns its tools
    if (m_addImage)
        m_addImage->Release(); // by hand: the module owns its tools
}

void CEditContentModule::Init()
{
    if (m_touchUp || !m_host)
        return;
    m_touchUp = new CTouchUpTool();
    m_addImage = new CAddImageTool();
    for (IPDFTool* tool : {m_touchUp, m_addImage}) {
        tool->SetHost(m_host);
        m_host->RegisterTool(tool);
    }
    m_imageHandler = std::make_unique<CPageObjSelectionHandler>("ImgObj");
    m_pathHandler = std::make_unique<CPageObjSelectionHandler>("PathObj");
    m_host->RegisterSelectionHandler(m_imageHandler.get());
    m_host->RegisterSelectionHandler(m_pathHandler.get());
    // The touch-up tool takes the format bar's commands.
    m_host->RegisterTextFormatSink(static_cast<CTouchUpTool*>(m_touchUp));
    auto* touchUp = static_cast<CTouchUpTool*>(m_touchUp);
    auto notices = std::make_unique<CParaDocNotices>(touchUp->GetParaSession(), touchUp->GetContentSelection(),
                                                     touchUp->GetPageParagraphs(),
                                                     [touchUp](IDocServices* doc) { touchUp->ApplyKeptInputNow(doc); });
    m_host->RegisterDocEventSink(notices.get());
    m_host->RegisterPageEventSink(notices.get());
    m_docNotices = std::move(notices);
}

IModule* CreateEditContentModule(IAppServices* host)
{
    auto* module = new CEditContentModule();
    module->SetHost(host);
    return module;
}
