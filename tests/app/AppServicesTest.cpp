// Registries, the current tool, input routing, the setting cells and the notification hub.
#include "app/AppFactories.h"
#include "app/AppServicesImpl.h"
#include "engine/PdfDocument.h"
#include "engine/PdfEngine.h"

#include <memory>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Trace = std::vector<std::string>;

// Test double for an event sink. It writes to a trace it doesn't own and shares with the other
// doubles, so one comparison checks the order of calls across objects. The name is kept as a raw
// pointer, which is enough for the string literals passed in.
class Sink : public IViewEventSink {
public:
    Sink(const char* name, Trace* t) : m_name(name), m_trace(t) {}
    const char* GetName() const override { return m_name; }
    int OnLButtonDown(CBrxEdtPage*, ISelItem*, UINT, CPoint pt) override
    {
        m_trace->push_back(std::string(m_name) + " down " + std::to_string(pt.x));
        // Differs from the 0 that routing gives when nothing handles the event, so a 7 coming back
        // shows that the sink's own result was passed through.
        return 7;
    }

private:
    const char* m_name;
    Trace* m_trace;
};

// Test double for a tool. Each switch, release and resize leaves a line in the shared trace, and
// the tests compare whole traces, so changing the wording of an entry breaks them. The sink is
// optional and not owned; without one, GetEventSink returns null.
class Tool : public IPDFTool {
public:
    Tool(const char* name, Trace* t, IViewEventSink* sink = nullptr) : m_name(name), m_trace(t), m_sink(sink) {}
    const char* GetName() const override { return m_name; }
    void SetHost(IAppServices*) override {}
    void Release() override { m_trace->push_back(std::string("release ") + m_name); }
    int Activate(int flag) override
    {
        m_trace->push_back(std::string("activate ") + m_name + " " + std::to_string(flag));
        // Chosen to stand apart from the other results of a switch: 0 for a name that isn't found
        // and 1 for a tool that is already current.
        return 5;
    }
    void Deactivate(IPDFTool* next) override
    {
        m_trace->push_back(std::string("deactivate ") + m_name + " -> " + (next ? next->GetName() : "none"));
    }
    IViewEventSink* GetEventSink() override { return m_sink; }
    void OnFrameSize(int state) override { m_trace->push_back(std::string("frame ") + m_name); }

private:
    const char* m_name;
    Trace* m_trace;
    IViewEventSink* m_sink;
};

TEST(AppServices, ToolSwitchDeactivatesTheOldToolWhileNoToolIsCurrent)
{
    Trace trace;
    CAppServices s;
    s.InitServices();
    Sink handSink("HandSink", &trace);
    Tool hand("Hand", &trace, &handSink), select("SelectText", &trace);
    s.RegisterTool(&hand);
    s.RegisterTool(&select);

    EXPECT_EQ(s.SetCurrentTool("Hand", 1), 5);
    EXPECT_EQ(s.SetCurrentTool("hand", 1), 0) << "tool names are case-sensitive";
    EXPECT_EQ(s.GetCurrentTool(), &hand);
    EXPECT_EQ(s.SetCurrentToolObject(&hand, 1), 1) << "already current: nothing happens";

    class Watching : public Tool {
    public:
        using Tool::Tool;
        CAppServices* services = nullptr;
        // A non-null marker that is only compared, never dereferenced. If Deactivate never ran,
        // the marker would stay and the null check below would fail.
        IPDFTool* currentWhileDeactivating = reinterpret_cast<IPDFTool*>(1);
        void Deactivate(IPDFTool* next) override
        {
            currentWhileDeactivating = services->GetCurrentTool();
            Tool::Deactivate(next);
        }
    } watching("Watch", &trace);
    // Has to be set before the switch away from this tool, because Deactivate reads the current
    // tool through it.
    watching.services = &s;
    s.RegisterTool(&watching);
    s.SetCurrentTool("Watch", 0);
    s.SetCurrentTool("SelectText", 2);
    EXPECT_EQ(watching.currentWhileDeactivating, nullptr);
    // Five entries for six calls that ask for a tool would be wrong: the refused "hand" and the
    // repeated Hand leave none, and the other three calls give three activations and two
    // deactivations. The old tool is told its successor before the successor is activated.
    EXPECT_EQ(trace, (Trace{"activate Hand 1", "deactivate Hand -> Watch", "activate Watch 0",
                            "deactivate Watch -> SelectText", "activate SelectText 2"}));

    // Routing goes to the current tool's sink; a tool without a sink handles nothing.
    trace.clear();
    // SelectText is current here and was built without a sink.
    EXPECT_EQ(s.RouteLButtonDown(nullptr, nullptr, 0, CPoint(3, 4)), 0);
    s.SetCurrentTool("Hand", 0);
    EXPECT_EQ(s.RouteLButtonDown(nullptr, nullptr, 0, CPoint(3, 4)), 7);
    EXPECT_EQ(trace.back(), "HandSink down 3");
    EXPECT_EQ(s.GetCurrentToolEventSink(), &handSink);
    // Releasing calls back into the registered tools, so it is done while these locals still
    // exist. They are declared after the services and are therefore destroyed first.
    s.ReleaseAll();
}

TEST(AppServices, LookupsFollowTheirCaseRules)
{
    Trace trace;
    CAppServices s;
    Sink base("Base", &trace), annot("Annot", &trace);
    s.RegisterViewEventSink(&base);
    s.RegisterViewEventSink(nullptr);
    s.RegisterViewEventSink(&annot);
    // Sinks are found whatever the case of the name, unlike tools, where "hand" didn't find "Hand"
    // in the test above.
    EXPECT_EQ(s.FindViewEventSink("base"), &base);
    EXPECT_EQ(s.FindViewEventSink("ANNOT"), &annot);
    EXPECT_EQ(s.FindViewEventSink("Other"), nullptr);
    EXPECT_EQ(s.FindToolByName("hand"), nullptr);

    class Handler : public CAnnotHandler {
    public:
        explicit Handler(int type) : m_type(type) {}
        int GetType() const override { return m_type; }
        // Claims exactly one address, that of its own m_type, so a test can pass that address as
        // the annotation and know which handler must answer.
        BOOL IsMine(void* a) const override { return a == &m_type; }
        int m_type;
    } square(5), circle(6);
    s.RegisterAnnotHandler(&square);
    s.RegisterAnnotHandler(&circle);
    EXPECT_EQ(s.FindAnnotHandler("annot", &circle.m_type), &circle);
    EXPECT_EQ(s.FindAnnotHandler("ImgObj", &circle.m_type), nullptr) << "only Annot entries have annotation handlers";
    EXPECT_EQ(s.FindAnnotHandlerByType(5), &square);
    EXPECT_EQ(s.FindAnnotHandlerByType(9), nullptr);

    // Setting cells 1..28, -1 by default and outside the range.
    s.InitServices();
    EXPECT_EQ(s.GetSetting(1), -1);
    // 28 is the last valid cell. The writes to 29 and 0 just outside the range are dropped, and
    // reading those cells still gives -1.
    s.SetSetting(28, 0xFF0000);
    s.SetSetting(29, 1);
    s.SetSetting(0, 1);
    EXPECT_EQ(s.GetSetting(28), 0xFF0000);
    EXPECT_EQ(s.GetSetting(29), -1);
    EXPECT_EQ(s.GetSetting(0), -1);
    EXPECT_EQ(s.GetActiveDocument(), nullptr) << "no document template: no document";
}

// Test double for a document listener. It logs the page range as first+count, so pages 2 to 4
// appear as "2+3", and then runs an optional hook that lets a test change the registry in the
// middle of a broadcast.
class Observer : public IPDFDocObserver {
public:
    Observer(std::string name, Trace* t) : m_name(std::move(name)), m_trace(t) {}
    void OnBeforeDeletePages(IDocServices*, int first, int count) override
    {
        m_trace->push_back(m_name + " before " + std::to_string(first) + "+" + std::to_string(count));
        // Calling an empty std::function throws, and most observers here have no hook.
        if (onCall)
            onCall();
    }
    void OnAfterDeletePages(IDocServices*, int first, int count) override { m_trace->push_back(m_name + " after"); }
    std::function<void()> onCall;

private:
    std::string m_name;
    Trace* m_trace;
};

TEST(NotificationHub, BroadcastsReachListenersInRegistrationOrder)
{
    Trace trace;
    CAppServices s;
    Observer a("A", &trace), b("B", &trace);
    s.RegisterDocObserver(&a);
    s.RegisterDocObserver(&b);
    s.RegisterDocObserver(&a); // twice: called twice
    s.NotifyBeforeDeletePages(nullptr, 2, 3);
    s.NotifyAfterDeletePages(nullptr, 2, 3);
    EXPECT_EQ(trace, (Trace{"A before 2+3", "B before 2+3", "A before 2+3", "A after", "B after", "A after"}));

    trace.clear();
    Observer never("N", &trace);
    // Removing a listener that was never registered changes nothing.
    s.RemoveDocObserver(&never);
    // Takes out one registration, the earliest: A, B, A becomes B, A, as the count and the next
    // trace show.
    s.RemoveDocObserver(&a);
    EXPECT_EQ(s.GetDocObserverCount(), 2);
    s.NotifyBeforeDeletePages(nullptr, 0, 1);
    EXPECT_EQ(trace, (Trace{"B before 0+1", "A before 0+1"}));
}

TEST(NotificationHub, ListenerRemovedDuringBroadcastDoesNotBreakIt)
{
    Trace trace;
    CAppServices s;
    Observer a("A", &trace), b("B", &trace), c("C", &trace);
    // A removes itself and B while the broadcast runs, as a closing view would.
    a.onCall = [&] {
        s.RemoveDocObserver(&a);
        s.RemoveDocObserver(&b);
    };
    s.RegisterDocObserver(&a);
    s.RegisterDocObserver(&b);
    s.RegisterDocObserver(&c);
    s.NotifyBeforeDeletePages(nullptr, 1, 1);
    // B still gets the running broadcast although A removed it before its turn, so a removed
    // listener must stay alive until the broadcast returns. The removals show from the next
    // broadcast on.
    EXPECT_EQ(trace, (Trace{"A before 1+1", "B before 1+1", "C before 1+1"}));
    trace.clear();
    s.NotifyBeforeDeletePages(nullptr, 1, 1);
    EXPECT_EQ(trace, (Trace{"C before 1+1"}));
}

TEST(NotificationHub, ReleaseAllEmptiesEveryRegistry)
{
    Trace trace;
    // Held by pointer so that the test can destroy the services itself and check the trace
    // afterwards.
    auto s = std::make_unique<CAppServices>();
    class Module : public IModule {
    public:
        explicit Module(Trace* t) : m_trace(t) {}
        const char* GetName() const override { return "SelectText"; }
        void SetHost(IAppServices*) override {}
        void Release() override { m_trace->push_back("module released"); }
        void Init() override {}
        Trace* m_trace;
    } module(&trace);
    Tool hand("Hand", &trace);
    Observer o("O", &trace);
    class Format : public ITextFormatSink {
    } format;
    class Sig : public ISignatureFileSink {
    public:
        void OnSignatureFileChosen(const QString& p) override { path = p; }
        QString path;
    } sig;
    s->RegisterModule(&module);
    // The sink is handed over with its ownership, while the tool stays a local of the test. Hand
    // is also registered as an ordinary tool on the next line.
    s->SetDefaultToolAndSink(&hand, std::make_unique<Sink>("Base", &trace));
    s->RegisterTool(&hand);
    s->SetCurrentTool("Hand", 0);
    s->RegisterDocObserver(&o);
    s->RegisterTextFormatSink(&format);
    s->RegisterSignatureFileSink(&sig);
    s->NotifySignatureFileChosen("/tmp/sig.png");
    EXPECT_EQ(sig.path, QString("/tmp/sig.png"));
    EXPECT_EQ(s->FindModuleByName("SelectText"), &module);

    s->ReleaseAll();
    EXPECT_EQ(s->GetModuleCount(), 0);
    EXPECT_EQ(s->GetToolCount(), 0);
    EXPECT_EQ(s->GetDocObserverCount(), 0);
    EXPECT_EQ(s->GetTextFormatSinkCount(), 0);
    EXPECT_EQ(s->GetCurrentTool(), nullptr);
    EXPECT_EQ(s->FindViewEventSink("Base"), nullptr);
    // Cleared so that a path left from the first notification can't be mistaken for a second
    // delivery.
    sig.path.clear();
    s->NotifySignatureFileChosen("/tmp/other.png");
    EXPECT_TRUE(sig.path.isEmpty()) << "no listener survives ReleaseAll";
    // The module goes before the tool. Hand is released once although it was given both as default
    // and as registered tool, and it gets no deactivate call although it was current.
    EXPECT_EQ(trace, (Trace{"activate Hand 0", "module released", "release Hand"}));
    s.reset(); // a second release from the destructor touches nothing
    EXPECT_EQ(trace.size(), 3u);
}

} // namespace

namespace {

// Records what the services hand to the document template.
class BlankTemplate : public IDocumentTemplate {
public:
    IDocServices* GetActiveDocument() override { return nullptr; }
    IDocServices* OpenDocumentFile(const QString&) override { return nullptr; }
    IDocServices* OpenEngineDocument(IPdfEngineDocument* doc, const QString& docTitle, bool markModified) override
    {
        pages = doc ? doc->GetPageCount() : -1;
        title = docTitle;
        modified = markModified;
        // The template takes over the document, so it is released here, after the page count has
        // been read from it.
        if (doc)
            PDSDK_ReleaseDocument(doc); // the stand-in keeps nothing
        // Its own address serves as a recognisable result for the test to compare; it isn't a real
        // document and must not be used as one.
        return reinterpret_cast<IDocServices*>(this);
    }
    int pages = -1;
    QString title;
    bool modified = false;
};

} // namespace

TEST(AppServices, CreateBlankDocumentOpensANewModifiedDocumentOrRefusesBadSizes)
{
    // The engine has to be loaded before a blank document can be made, and is unloaded at the end
    // only after the services have let go of everything.
    ASSERT_NE(PDF_LoadSDK(), 0);
    CAppServices s;
    s.InitServices();
    auto tmpl = std::make_unique<BlankTemplate>();
    // Kept because the services take ownership on the next lines; the test reads the recorded
    // values through it before ReleaseAll.
    BlankTemplate* t = tmpl.get();
    s.SetDocumentTemplate(std::move(tmpl));
    EXPECT_EQ(s.CreateBlankDocument(612.f, 792.f, 3, "Blank"), reinterpret_cast<IDocServices*>(t));
    EXPECT_EQ(t->pages, 3);
    EXPECT_EQ(t->title, QString("Blank"));
    EXPECT_TRUE(t->modified);

    // The first call left 3 here, so the marker is put back before the refused call.
    t->pages = -1;
    EXPECT_EQ(s.CreateBlankDocument(0.f, 792.f, 1, "Bad"), nullptr) << "the engine refuses a zero width";
    EXPECT_EQ(t->pages, -1) << "nothing is opened when the engine refused";
    s.ReleaseAll();
    PDF_UnLoadSDK();
}
