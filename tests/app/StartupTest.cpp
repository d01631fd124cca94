// Start-up and shut-down of the application object with the factories of the upper layers,
// without them, with a failing main frame, the second-instance hand-over and "-register".
#include "app/FileAssociation.h"
#include "app/RegProfile.h"
#include "app/VorelPDFApp.h"
#include "engine/PdfEngine.h"
#include "engine/PdfEngineViewer.h"
#include "platform/SingleInstance.h"
#include "platform/Wnd.h"
#include "tests/common/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace {

using Trace = std::vector<std::string>;

// Recording tool: the host, activate and release calls go into the shared trace, so one list shows
// the order across tools and modules. The name is kept as a bare pointer, which suits string
// literals, and the trace must outlive the tool. Release only logs and does not delete, because
// the test keeps the object on its stack.
class Tool : public IPDFTool {
public:
    Tool(const char* name, Trace* t) : m_name(name), m_trace(t) {}
    const char* GetName() const override { return m_name; }
    void SetHost(IAppServices* host) override { m_trace->push_back(std::string("host ") + m_name); }
    void Release() override { m_trace->push_back(std::string("release ") + m_name); }
    int Activate(int flag) override
    {
        m_trace->push_back(std::string("activate ") + m_name);
        return 1;
    }
    void Deactivate(IPDFTool*) override {}
    IViewEventSink* GetEventSink() override { return nullptr; }

private:
    const char* m_name;
    Trace* m_trace;
};

class BaseSink : public IViewEventSink {
public:
    const char* GetName() const override { return "Base"; }
};

// Works like Tool, with Init logged instead of activation. SetHost is silent here, so "host"
// entries in a trace come from tools alone. Release must not delete: the modules are locals of the
// test and are looked after there.
class Module : public IModule {
public:
    Module(const char* name, Trace* t) : m_name(name), m_trace(t) {}
    const char* GetName() const override { return m_name; }
    void SetHost(IAppServices*) override {}
    void Release() override { m_trace->push_back(std::string("release ") + m_name); }
    void Init() override { m_trace->push_back(std::string("init ") + m_name); }

private:
    const char* m_name;
    Trace* m_trace;
};

class Template : public IDocumentTemplate {
public:
    explicit Template(QStringList* opened) : m_opened(opened) {}
    IDocServices* GetActiveDocument() override { return nullptr; }
    // The path is noted before the file is looked for, so a failed attempt shows in the list as
    // well: a missing file gives a null result and still one entry.
    IDocServices* OpenDocumentFile(const QString& path) override
    {
        *m_opened << path;
        // A stand-in document: a non-null pointer the application only compares with null.
        return QFile::exists(path) ? reinterpret_cast<IDocServices*>(this) : nullptr;
    }
    IDocServices* OpenEngineDocument(IPdfEngineDocument*, const QString&, bool) override { return nullptr; }

private:
    QStringList* m_opened;
};

class StartupTest : public ::testing::Test {
protected:
    // The organization and application names are global to the process; clearing them keeps one
    // test's identity out of the next.
    void TearDown() override
    {
        QCoreApplication::setOrganizationName(QString());
        QCoreApplication::setApplicationName(QString());
    }
    // Reads the stored start counter under explicit names, so it works before an application
    // object exists and after it is gone. The value persists between starts, which is why the
    // tests compare it with an earlier reading instead of a fixed number.
    static int StartupTimes()
    {
        return CRegProfile("VorelPDF", "Kestrionex").GetInt("Startup\\Record", "StartupTimes", 0);
    }
};

TEST_F(StartupTest, FactoriesAreUsedInStartUpOrderAndReleasedAtShutDown)
{
    Trace trace;
    QStringList opened;
    // The modules, the tool and the trace are declared outside the inner block that holds the
    // application, so they are still alive when its shut-down releases them.
    Module select("SelectText", &trace), annot("module_annotation", &trace);
    Tool hand("Hand", &trace);
    QTemporaryDir dir;
    const QString file = dir.filePath("one.pdf");
    // Opening for writing creates an empty file. That is enough here, since Template checks only
    // that the path exists.
    QFile(file).open(QIODevice::WriteOnly);

    AppFactories f;
    f.handTool = [&](IAppServices*) { return &hand; };
    f.baseSink = [](IAppServices*) { return std::make_unique<BaseSink>(); };
    // The factory in the middle returns null on purpose: the modules on both sides must still be
    // initialized in list order, and the count must be 2, not 3.
    f.modules = {[&](IAppServices*) -> IModule* { return &select; }, [](IAppServices*) -> IModule* { return nullptr; },
                 [&](IAppServices*) -> IModule* { return &annot; }};
    f.documentTemplate = [&](CVorelPDFApp&) { return std::make_unique<Template>(&opened); };
    // Logging "frame" from inside the factory puts the window's creation into the same trace as
    // the module calls, which proves that the modules are initialized before the window is made.
    f.mainFrame = [&](CVorelPDFApp&) {
        trace.push_back("frame");
        return new CWnd(nullptr);
    };
    std::vector<std::pair<UINT, CWnd*>> popups;
    f.setToolButtonPopup = [&](UINT id, CWnd* popup) { popups.emplace_back(id, popup); };
    const int before = StartupTimes();
    {
        CVorelPDFApp app(std::move(f));
        // The second path does not exist. One file that opens is enough for the start to succeed;
        // when none opens, InitInstance returns false, as StartWhoseOnlyFileCannotBeOpenedEnds
        // shows.
        app.SetArguments({file, dir.filePath("missing.pdf")});
        ASSERT_TRUE(app.InitInstance());
        EXPECT_EQ(trace, (Trace{"host Hand", "activate Hand", "init SelectText", "init module_annotation", "frame"}));
        EXPECT_EQ(app.GetCurrentTool(), &hand);
        // The sink calls itself "Base" and is looked up as "base", so the search by name must
        // ignore case.
        EXPECT_NE(app.FindViewEventSink("base"), nullptr);
        EXPECT_EQ(app.GetModuleCount(), 2) << "a factory that returns null is skipped";
        ASSERT_NE(app.m_pMainWnd, nullptr);
        EXPECT_TRUE(app.m_pMainWnd->isVisible());
        EXPECT_EQ(opened, (QStringList{file, dir.filePath("missing.pdf")}))
            << "every file of the command line is opened";
        // The missing file was tried last, yet the first recent entry is the one that opened: a
        // failed open must not move to the front of the list.
        EXPECT_EQ(app.GetRecentFileList()[0], file);
        // A tool attaching its pane to a tool button reaches the main frame's factory.
        app.SetToolButtonPopup(34100, app.m_pMainWnd);
        ASSERT_EQ(popups.size(), 1u);
        EXPECT_EQ(popups[0], std::make_pair(UINT(34100), app.m_pMainWnd));
        // Emptied so that the next comparison sees shut-down calls only.
        trace.clear();
        EXPECT_EQ(app.ExitInstance(), 0);
        // Modules go in the order they were created, and the hand tool, which was set up before
        // them, goes last.
        EXPECT_EQ(trace, (Trace{"release SelectText", "release module_annotation", "release Hand"}));
        EXPECT_EQ(app.GetModuleCount(), 0);
    }
    EXPECT_EQ(StartupTimes(), before + 1) << "the start counter ran and was joined";
}

TEST_F(StartupTest, WithoutUpperLayersAPlainWindowStartsAndUnbuiltCommandsAreDisabled)
{
    CVorelPDFApp app{AppFactories{}};
    app.SetArguments({});
    // Read after construction but before InitInstance, so the increase checked at the end has to
    // come from the start itself.
    const int before = StartupTimes();
    ASSERT_TRUE(app.InitInstance());
    ASSERT_NE(app.m_pMainWnd, nullptr);
    EXPECT_TRUE(app.m_pMainWnd->isVisible());
    EXPECT_EQ(app.m_pMainWnd->windowTitle(), QString("Kestrionex"));
    for (UINT id : {ID_APP_ABOUT, ID_FILE_OPEN, ID_FILE_NEW, ID_FILE_MRU_FIRST}) {
        CCmdUI ui(id);
        // TRUE asks for a command without a handler to be disabled, as in MFC. With no factories
        // set, these four commands have nothing behind them and must come out disabled.
        ui.DoUpdate(app.m_pMainWnd, TRUE);
        EXPECT_FALSE(ui.IsEnabled()) << id;
    }
    // The DPI scale is the screen's logical DPI over 96; the screen scale grows only past 1920 x 1080.
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    float x = 0, y = 0;
    app.GetDpiScale(&x, &y);
    // For example, a screen at 120 logical DPI gives 120 / 96 = 1.25, and one at 96 gives 1. The
    // expected value is computed from the real screen, so the test holds on any display.
    EXPECT_FLOAT_EQ(x, float(screen->logicalDotsPerInchX() / 96.0));
    EXPECT_FLOAT_EQ(y, float(screen->logicalDotsPerInchY() / 96.0));
    app.GetScreenScale(&x, &y);
    const QSize size = screen->size();
    // Each axis is judged alone. A 2560 x 1080 screen gives 2560 / 1920 = 1.333 across and 1 down,
    // and a screen smaller than 1920 x 1080 stays at 1 instead of shrinking.
    EXPECT_FLOAT_EQ(x, size.width() > 1920 ? size.width() / 1920.f : 1.f);
    EXPECT_FLOAT_EQ(y, size.height() > 1080 ? size.height() / 1080.f : 1.f);
    EXPECT_EQ(app.ExitInstance(), 0);
    // The application object still exists here, so the counter must have been written by the time
    // ExitInstance returns, not only when the destructor runs.
    EXPECT_EQ(StartupTimes(), before + 1);
}

TEST_F(StartupTest, FailingMainFrameEndsStartUpCleanly)
{
    Trace trace;
    Module m("Signature", &trace);
    AppFactories f;
    f.modules = {[&](IAppServices*) -> IModule* { return &m; }};
    // A null window makes InitInstance return false after the modules were already initialized, so
    // there is something to release although the start failed.
    f.mainFrame = [](CVorelPDFApp&) -> CWnd* { return nullptr; };
    CVorelPDFApp app(std::move(f));
    app.SetArguments({});
    EXPECT_FALSE(app.InitInstance());
    // ExitInstance is called after the failed start too. Over both calls the module must be
    // released exactly once; a second release would add an entry to the trace.
    app.ExitInstance();
    EXPECT_EQ(trace, (Trace{"init Signature", "release Signature"}));
}

TEST_F(StartupTest, ShutDownStopsEveryViewsDrawingBeforeTheWindowsGo)
{
    // The program told to end with its window still up (not through the window's close): the views
    // go with the window, each dropping what it recorded, and the workers of other tabs still
    // recording heavy pages would compete with them for seconds.
    std::optional<bool> stoppedAsWindowWent;
    AppFactories f;
    f.mainFrame = [&](CVorelPDFApp&) {
        auto* frame = new CWnd(nullptr);
        // Qt emits destroyed from the QObject destructor, so the flag is sampled at the moment the
        // window goes. Reading it after ExitInstance would not show whether drawing stopped before
        // or after that. The optional stays empty if the window is never destroyed, which is told
        // apart from a false reading.
        QObject::connect(frame, &QObject::destroyed, [&] { stoppedAsWindowWent = PDF_RenderingStopped(); });
        return frame;
    };
    CVorelPDFApp app(std::move(f));
    app.SetArguments({});
    ASSERT_TRUE(app.InitInstance());
    // A view of a tab, alive as the window goes; the engine stays loaded until it is released.
    PDF_LoadSDK();
    // The deleter releases the viewer first and unloads the engine second, since the viewer needs
    // the engine loaded. The view is declared after the application, so it is destroyed before it.
    std::unique_ptr<IPdfEngineViewer, void (*)(IPdfEngineViewer*)> view(PDSDK_NewViewer(), [](IPdfEngineViewer* v) {
        v->Release();
        PDF_UnLoadSDK();
    });
    ASSERT_TRUE(view);
    // The flag must be false while the application runs; otherwise the later true would say
    // nothing about the shut-down.
    EXPECT_FALSE(PDF_RenderingStopped());
    EXPECT_EQ(app.ExitInstance(), 0);
    ASSERT_TRUE(stoppedAsWindowWent.has_value());
    EXPECT_TRUE(*stoppedAsWindowWent);
}

TEST_F(StartupTest, StartWhoseOnlyFileCannotBeOpenedEnds)
{
    QStringList opened;
    AppFactories f;
    f.documentTemplate = [&](CVorelPDFApp&) { return std::make_unique<Template>(&opened); };
    CVorelPDFApp app(std::move(f));
    // Both arguments begin with a slash, so that character alone cannot mark a switch: the path
    // has to be tried as a file and "/restart" must not be.
    app.SetArguments({"/nonexistent/broken.pdf", "/restart"});
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(opened, QStringList{"/nonexistent/broken.pdf"}) << "\"/restart\" is a switch, not a file";
    EXPECT_EQ(app.ExitInstance(), 0);
    EXPECT_EQ(app.m_pMainWnd, nullptr);
}

TEST_F(StartupTest, RunningInstanceOpensTheFilesOfASecondStart)
{
    QStringList opened;
    QTemporaryDir dir;
    // The second name contains a bar. It must arrive as one path, so a hand-over that joined paths
    // with a bar and split them again would fail the comparison below.
    const QString a = dir.filePath("a.pdf"), b = dir.filePath("b|c.pdf");
    QFile(a).open(QIODevice::WriteOnly);
    QFile(b).open(QIODevice::WriteOnly);
    AppFactories f;
    f.documentTemplate = [&](CVorelPDFApp&) { return std::make_unique<Template>(&opened); };
    CVorelPDFApp app(std::move(f));
    app.SetArguments({});
    ASSERT_TRUE(app.InitInstance());
    EXPECT_TRUE(opened.isEmpty()) << "a start without a file opens nothing";

    bool handed = false;
    std::thread second([&] {
        // The name has to match the one the running application listens under, or the second start
        // would find nobody to hand its files to.
        CSingleInstance other("vorelpdf-Kestrionex");
        // The first element is the program's own path, as in argv. It must not be treated as a
        // document, so only a and b are expected in the list.
        handed = other.CheckAndHandOver({"/usr/bin/vorelpdf", a, b});
    });
    // The UI thread blocks here without running events, so the hand-over must complete without its
    // event loop. The join also makes the plain bool safe to read afterwards.
    second.join();
    // The files are opened once events run on this thread. The loop ends as soon as both paths
    // have arrived and gives up after 100 rounds, so a lost message fails the test instead of
    // hanging it.
    for (int i = 0; i < 100 && opened.size() < 2; ++i)
        vtest::ProcessEvents(5);
    EXPECT_TRUE(handed);
    EXPECT_EQ(opened, (QStringList{a, b}));
    app.ExitInstance();
}

TEST_F(StartupTest, RegisterSwitchInstallsTheDesktopEntryAndEndsWithoutAWindow)
{
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    const QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    // The test environment must set XDG_DATA_HOME; the paths below are built from it, and an empty
    // value would make them start at the root directory.
    ASSERT_FALSE(dataHome.isEmpty());
    // Registering a program that does not exist must fail and leave no desktop entry behind.
    EXPECT_FALSE(RegisterProgId("VorelPDF.document", ".pdf", "/nonexistent/vorelpdf"));
    EXPECT_FALSE(QFile::exists(dataHome + "/applications/vorelpdf.desktop"));

    // The two spellings cover both prefixes and both letter cases of the switch.
    for (const char* sw : {"-register", "/Register"}) {
        // Removing the entry makes each pass prove its own write; the second would otherwise find
        // the file left by the first.
        QFile::remove(dataHome + "/applications/vorelpdf.desktop");
        CVorelPDFApp app{AppFactories{}};
        app.SetArguments({sw});
        EXPECT_FALSE(app.InitInstance()) << sw;
        EXPECT_EQ(app.m_pMainWnd, nullptr);
        EXPECT_EQ(app.ExitInstance(), 0) << sw;
        QFile desktop(dataHome + "/applications/vorelpdf.desktop");
        ASSERT_TRUE(desktop.open(QIODevice::ReadOnly)) << sw;
        const QString entry = QString::fromUtf8(desktop.readAll());
        // The program path is quoted so that spaces in it do not split the command, and %F is the
        // desktop entry code for a list of files.
        EXPECT_TRUE(entry.contains("Exec=\"" + QCoreApplication::applicationFilePath() + "\" %F"));
        EXPECT_TRUE(entry.contains("MimeType=application/pdf;"));
    }
    // Registering twice keeps one association and the user's other entries.
    QFile list(configHome + "/mimeapps.list");
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(list.readAll());
    // Both switches have registered by now. The association is expected exactly twice in the whole
    // file, so a registration that appended its lines again would raise the count.
    EXPECT_EQ(text.count("application/pdf=vorelpdf.desktop;"), 2) << text.toStdString();

    if (vtest::HaveTool("xdg-mime")) {
        // The variable is set only around the call: the child process inherits it and then looks
        // up the desktop entry in the test's data folder.
        qputenv("XDG_DATA_DIRS", dataHome.toUtf8());
        const auto r = vtest::RunTool("xdg-mime", {"query", "default", "application/pdf"});
        qunsetenv("XDG_DATA_DIRS");
        EXPECT_EQ(r.out.trimmed(), QString("vorelpdf.desktop")) << r.err.toStdString();
    }
}

} // namespace

namespace {

// An account whose stored session takes until the test (or an abort) lets it go, and that
// records the threads it was called on.
class SlowAccount : public IAccountService {
public:
    bool IsSignedIn() const override { return signedIn; }
    std::string GetAccessToken() const override { return signedIn ? "T1" : ""; }
    QString GetUserName() const override { return signedIn ? QStringLiteral("ab@cd.ef") : QString(); }
    int GetLastErrorCode() const override { return 65535; }
    int LoginWithPassword(const QString&, const QString&) override { return 0; }
    int LoginWithCode(const QString&, const QString&) override { return 0; }
    void ApplyLoginReply(const std::string&) override {}
    // Signs in and tells the listener first, then blocks until Release or Abort. This gives the
    // test a stable moment in which a name is known but the check is unfinished. The result is 1
    // after Release and 0 after Abort, and Abort wins if both came.
    int LoadSession() override
    {
        loadThread = std::this_thread::get_id();
        signedIn = true;
        // Called before the lock is taken and on the loading thread, so it is up to the listener's
        // owner to bring the news to the UI thread.
        if (listener)
            listener();
        std::unique_lock lock(m_lock);
        // The flags are tested before sleeping, so a Release or Abort that came before the wait
        // began is not lost.
        m_wake.wait(lock, [this] { return m_release || m_aborted; });
        return m_aborted ? 0 : 1;
    }
    // Unlike LoadSession, this reports the change on the caller's thread.
    void Logout() override
    {
        signedIn = false;
        if (listener)
            listener();
    }
    // Comes from a thread other than the waiting one. The flag is set under the lock so that the
    // waiter cannot miss it between its test and its sleep.
    void Abort() override
    {
        std::lock_guard lock(m_lock);
        m_aborted = true;
        m_wake.notify_all();
    }
    void SetChangeListener(std::function<void()> l) override { listener = std::move(l); }
    void Release()
    {
        std::lock_guard lock(m_lock);
        m_release = true;
        m_wake.notify_all();
    }

    // Atomic because the loading thread sets it while the UI thread may be asking for the name or
    // token.
    std::atomic<bool> signedIn{false};
    // Not synchronized itself; it is written before the listener is called, so the test reads it
    // only after an announcement has arrived.
    std::thread::id loadThread;
    std::function<void()> listener;

private:
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_release = false;
    bool m_aborted = false;
};

using vtest::WaitUntil;

} // namespace

TEST_F(StartupTest, StoredAccountIsRestoredOffTheUiThreadAndAnnouncedOnIt)
{
    SlowAccount* account = nullptr;
    AppFactories f;
    f.accountService = [&]() -> std::unique_ptr<IAccountService> {
        auto a = std::make_unique<SlowAccount>();
        // Only a borrowed pointer: the application takes ownership, so it may be used only while
        // the application keeps the service.
        account = a.get();
        return a;
    };
    CVorelPDFApp app(std::move(f));
    app.SetArguments({});
    std::vector<std::thread::id> announced;
    // Without a receiver object the lambda runs directly on the emitting thread, so the recorded
    // id is that of the thread that sent the signal. It also keeps the unlocked vector on one
    // thread as long as the signal is sent from the UI thread.
    QObject::connect(&app, &CVorelPDFApp::AccountChanged, [&] { announced.push_back(std::this_thread::get_id()); });
    ASSERT_TRUE(app.InitInstance());
    ASSERT_NE(account, nullptr);
    ASSERT_EQ(app.GetAccountService(), account);

    // The stored name shows while the service is still being asked; the UI thread never waits.
    ASSERT_TRUE(WaitUntil([&] { return !announced.empty(); }));
    EXPECT_EQ(announced[0], std::this_thread::get_id()) << "announced on the UI thread";
    EXPECT_NE(account->loadThread, std::this_thread::get_id()) << "restored on a thread of its own";
    QString name;
    EXPECT_EQ(app.GetAccountInfo(&name), 1);
    EXPECT_EQ(name, "ab@cd.ef");
    EXPECT_EQ(app.GetAccessToken(), "T1");
    // LoadSession is still blocked, so the name and token are available while the check counts as
    // unfinished.
    EXPECT_FALSE(app.IsAccountChecked());

    account->Release();
    // The first announcement came from the service's own listener call; at least one more must
    // follow when LoadSession returns.
    ASSERT_TRUE(WaitUntil([&] { return app.IsAccountChecked() && announced.size() >= 2; }))
        << "the end of the restore is announced too";

    announced.clear();
    app.Logout();
    // Runs pending events, so a queued announcement is delivered, and a surplus one would be too
    // and would break the count of exactly one.
    vtest::ProcessEvents(20);
    EXPECT_EQ(app.IsSignedIn(), 0);
    EXPECT_EQ(app.GetAccountInfo(&name), 0);
    EXPECT_TRUE(name.isEmpty());
    EXPECT_EQ(announced.size(), 1u);
    app.ExitInstance();
}

TEST_F(StartupTest, ShutDownEndsARestoreThatStillWaitsForTheService)
{
    AppFactories f;
    f.accountService = [] { return std::make_unique<SlowAccount>(); };
    CVorelPDFApp app(std::move(f));
    app.SetArguments({});
    ASSERT_TRUE(app.InitInstance());
    // The restore never ends by itself: only the shut-down's abort lets ExitInstance return
    // (a hang here is the fault), and the thread has ended when it does.
    EXPECT_EQ(app.ExitInstance(), 0);
    // A restore cut short by the abort counts as checked as well, although LoadSession returned 0.
    EXPECT_TRUE(app.IsAccountChecked());
}
