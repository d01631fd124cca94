#include "app/VorelPDFApp.h"

#include "app/FileAssociation.h"
#include "app/InterfaceFonts.h"
#include "app/Language.h"
#include "app/RegProfile.h"
#include "app/ToolkitTranslations.h"
#include "engine/PdfEngine.h"
#include "platform/Accelerators.h"
#include "platform/Dialog.h"
#include "platform/Menu.h"
#include "platform/Resources.h"
#include "platform/SingleInstance.h"
#include "platform/Wnd.h"
#include "resources/ResourceIds.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QScreen>

namespace {

constexpr const char* kProgId = "VorelPDF.document";

// The window shown when no main frame is built in: empty, but it takes commands and closes the
// program like the real one.
class CPlainMainWnd : public CWnd {
public:
    CPlainMainWnd()
    {
        setObjectName(QStringLiteral("VorelPDFMainWnd"));
        setWindowTitle(LoadLangString(AFX_IDS_APP_TITLE));
        resize(1024, 720);
        setAutoFillBackground(true);
    }
    BOOL OnCmdMsg(UINT id, CCmdUI* ui) override
    {
        if (DispatchOwn(id, ui))
            return TRUE;
        CWinApp* app = AfxGetApp();
        return app ? app->OnCmdMsg(id, ui) : FALSE;
    }
};

} // namespace

CVorelPDFApp* GetVorelApp() { return dynamic_cast<CVorelPDFApp*>(AfxGetApp()); }

int IncrementStartupCount()
{
    CRegProfile profile;
    const QString section = QStringLiteral("Startup") + QStringLiteral("\\Record");
    const int n = profile.GetInt(section, QStringLiteral("StartupTimes"), 0) + 1;
    profile.SetInt(section, QStringLiteral("StartupTimes"), n);
    return n;
}

void CVorelPDFApp::OnDocumentOpened(const QString& path)
{
    if (m_factories.documentOpened)
        m_factories.documentOpened(path);
}

void CVorelPDFApp::RemoveRecentFile(int index)
{
    const QString path = m_recentFiles[index];
    m_recentFiles.Remove(index);
    if (!path.isEmpty() && m_factories.recentFileRemoved)
        m_factories.recentFileRemoved(path);
}

CVorelPDFApp::CVorelPDFApp(AppFactories factories)
    : CWinApp(LoadResString(AFX_IDS_APP_TITLE).isEmpty() ? QStringLiteral("Kestrionex")
                                                         : LoadResString(AFX_IDS_APP_TITLE)),
      m_factories(std::move(factories))
{
    // The first text measured waits for the toolkit's font list, which reads the font
    // configuration and every installed face (about a third of the start's work): read it on a
    // thread of its own meanwhile. The toolkit's font database is shared and locked; the window
    // thread measures its first text when the list is there.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        m_fontSetUp = std::thread([] { (void)QFontDatabase::families(); });
    QCoreApplication::setOrganizationName(QStringLiteral("VorelPDF"));
    QCoreApplication::setApplicationName(GetAppName());
    CCmdTarget::OnCommand(ID_APP_ABOUT, [this] {
        if (m_factories.showAbout)
            m_factories.showAbout(m_pMainWnd);
    });
    CCmdTarget::OnUpdateCommandUI(ID_APP_ABOUT,
                                  [this](CCmdUI* ui) { ui->Enable(m_factories.showAbout ? TRUE : FALSE); });
    CCmdTarget::OnCommand(ID_FILE_OPEN, [this] {
        const QStringList files =
            QFileDialog::getOpenFileNames(m_pMainWnd, QString(), QString(), LoadLangString(IDS_FILTER_PDF));
        OpenFiles(files);
    });
    CCmdTarget::OnUpdateCommandUI(ID_FILE_OPEN,
                                  [this](CCmdUI* ui) { ui->Enable(GetDocumentTemplate() ? TRUE : FALSE); });
    CCmdTarget::OnCommand(ID_FILE_NEW, [this] {
        if (IDocumentTemplate* t = GetDocumentTemplate())
            t->NewDocument();
    });
    CCmdTarget::OnUpdateCommandUI(ID_FILE_NEW,
                                  [this](CCmdUI* ui) { ui->Enable(GetDocumentTemplate() ? TRUE : FALSE); });
    CCmdTarget::OnCommandRange(ID_FILE_MRU_FIRST, ID_FILE_MRU_LAST, [this](UINT id) { OnOpenRecentFile(id); });
    CCmdTarget::OnUpdateCommandUIRange(ID_FILE_MRU_FIRST, ID_FILE_MRU_LAST, [this](CCmdUI* ui) {
        ui->Enable(GetDocumentTemplate() && int(ui->m_nID - ID_FILE_MRU_FIRST) < m_recentFiles.GetSize() ? TRUE
                                                                                                         : FALSE);
    });
}

CVorelPDFApp::~CVorelPDFApp()
{
    if (m_fontSetUp.joinable())
        m_fontSetUp.join();
    StopAccountRestore();
    if (m_startupCounter.joinable())
        m_startupCounter.join();
}

bool CVorelPDFApp::IsRegisterSwitch(const QStringList& args)
{
    for (const QString& a : args)
        if (a.compare(QLatin1String("-register"), Qt::CaseInsensitive) == 0 ||
            a.compare(QLatin1String("/register"), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

BOOL CVorelPDFApp::InitInstance()
{
    const QStringList args = GetArguments();
    // "-register" (and the framework's own "/register" in any case): install the file
    // association and end without a window.
    if (IsRegisterSwitch(args)) {
        m_exitCode = RegisterProgId(QString::fromLatin1(kProgId), QStringLiteral(".pdf"), GetProgramPath()) ? 0 : 1;
        if (m_exitCode)
            qWarning("could not register %s as the PDF application", qPrintable(GetProgramPath()));
        return FALSE;
    }

    InitServices();
    m_engineLoaded = PDF_LoadSDK() != 0;
    InitDefaultTool();
    LoadModules();

    CRegProfile profile;
    m_alwaysShowFloatBar = profile.GetInt(QStringLiteral("ViewHistory"), QStringLiteral("AlwaysShowFloatBar"), 0);
    m_recentFiles.ReadList();

    if (m_factories.documentTemplate)
        SetDocumentTemplate(m_factories.documentTemplate(*this));

    if (CheckSingleInstance()) {
        m_handedOver = true;
        return FALSE;
    }
    // A start that hands its files over never contacts the service.
    StartAccountRestore();

    InitLanguage();
    LoadToolkitTranslations(GetInterfaceLocale());
    SetDialogInitHook([](CDialog* dlg, UINT id) { TranslateDialog("VorelPDF", dlg, id); });
    SetMenuLoadHook([](CMenu* menu, UINT id) { TranslateMenu("VorelPDF", menu, id); });

    // The window's line edits and dialogs are made with the default font: in the interface's
    // families it shares their fallback list and faces, where the platform's generic name took a
    // font engine and fallback list of its own.
    UseInterfaceDefaultFont();
    CreateMainWindow();
    if (!m_pMainWnd)
        return FALSE;

    if (!m_uiFontMade) {
        m_uiFont = QApplication::font();
        m_uiFontMade = true;
    }
    m_viewHistory.Load();
    m_viewHistoryLoaded = true;

    m_pMainWnd->ShowWindow(SW_SHOW);
    const QStringList files = StartFiles();
    if (!files.isEmpty() && OpenFiles(files) == 0 && GetDocumentTemplate()) {
        // Every file failed to open (each showed its error): the start ends as it would have.
        return FALSE;
    }
    StartStartupCounter();
    return TRUE;
}

QStringList CVorelPDFApp::StartFiles() const
{
    QStringList files;
    for (const QString& a : GetArguments()) {
        // Switches ("-x", "/restart") are not files; "/restart" differs from a path by having no
        // further "/" (or a file of that name existing).
        const bool isSwitch =
            a.startsWith(QLatin1Char('-')) ||
            (a.startsWith(QLatin1Char('/')) && a.indexOf(QLatin1Char('/'), 1) < 0 && !QFileInfo::exists(a));
        if (!isSwitch)
            files << a;
    }
    return files;
}

void CVorelPDFApp::InitDefaultTool()
{
    if (!m_factories.handTool || !m_factories.baseSink)
        return;
    IPDFTool* hand = m_factories.handTool(this);
    std::unique_ptr<IViewEventSink> base = m_factories.baseSink(this);
    if (!hand)
        return;
    hand->SetHost(this);
    RegisterTool(hand);
    if (base)
        RegisterViewEventSink(base.get());
    SetDefaultToolAndSink(hand, std::move(base));
    SetCurrentToolObject(hand, 1);
}

void CVorelPDFApp::LoadModules()
{
    for (const auto& factory : m_factories.modules) {
        if (!factory)
            continue;
        if (IModule* m = factory(this)) {
            RegisterModule(m);
            m->Init();
        }
    }
}

bool CVorelPDFApp::CheckSingleInstance()
{
    m_instance = std::make_unique<CSingleInstance>(QStringLiteral("vorelpdf-") + GetAppName());
    QStringList list{GetProgramPath()};
    for (const QString& a : GetArguments())
        list << (QFileInfo::exists(a) ? QFileInfo(a).absoluteFilePath() : a);
    if (m_instance->CheckAndHandOver(list))
        return true;
    connect(m_instance.get(), &CSingleInstance::ArgumentsReceived, this,
            [this](const QStringList& received) { OnSecondInstance(received); });
    return false;
}

void CVorelPDFApp::OnSecondInstance(const QStringList& args)
{
    // The first entry is the other start's program path.
    OpenFiles(args.mid(1));
    if (m_pMainWnd) {
        m_pMainWnd->ShowWindow(m_pMainWnd->isMinimized() ? SW_RESTORE : SW_SHOW);
        m_pMainWnd->raise();
        m_pMainWnd->activateWindow();
    }
    RequestIdleUpdate();
}

void CVorelPDFApp::CreateMainWindow()
{
    CWnd* frame = nullptr;
    if (m_factories.mainFrame) {
        frame = m_factories.mainFrame(*this);
        if (!frame)
            return; // the frame could not be made: start-up fails
    } else {
        frame = new CPlainMainWnd;
    }
    frame->setAttribute(Qt::WA_DeleteOnClose, false);
    m_pMainWnd = frame;
    if (m_factories.setToolButtonPopup)
        SetToolButtonPopupHandler(m_factories.setToolButtonPopup);
    LoadAccelerators(frame);
    // The program ends when its main window is gone.
    connect(frame, &QObject::destroyed, this, [this] {
        m_pMainWnd = nullptr;
        Quit(m_exitCode);
    });
}

int CVorelPDFApp::OpenFiles(const QStringList& paths)
{
    int opened = 0;
    IDocumentTemplate* t = GetDocumentTemplate();
    for (const QString& p : paths) {
        if (p.isEmpty())
            continue;
        if (!t) {
            qWarning("cannot open %s: documents are not available in this build", qPrintable(p));
            continue;
        }
        if (t->OpenDocumentFile(p)) {
            m_recentFiles.Add(p);
            ++opened;
        }
    }
    return opened;
}

void CVorelPDFApp::OnOpenRecentFile(UINT id)
{
    const int index = int(id - ID_FILE_MRU_FIRST);
    const QString path = m_recentFiles[index];
    IDocumentTemplate* t = GetDocumentTemplate();
    if (path.isEmpty() || !t)
        return;
    if (t->OpenDocumentFile(path))
        m_recentFiles.Add(path);
    else
        m_recentFiles.Remove(index);
}

void CVorelPDFApp::StartStartupCounter()
{
    // One settings read and write off the UI thread; joined at shut-down.
    m_startupCounter = std::thread([] { IncrementStartupCount(); });
}

void CVorelPDFApp::StartAccountRestore()
{
    if (!m_factories.accountService || m_account)
        return;
    m_account = m_factories.accountService();
    if (!m_account)
        return;
    // Changes come from whatever thread made them; the windows hear of them on theirs.
    m_account->SetChangeListener([this] {
        QMetaObject::invokeMethod(
            this, [this] { emit AccountChanged(); }, Qt::QueuedConnection);
    });
    // The stored session is checked against the service off the UI thread; the window shows
    // the stored name as soon as it is read.
    m_accountRestore = std::thread([this] {
        m_account->LoadSession();
        m_accountChecked = true;
        QMetaObject::invokeMethod(
            this, [this] { emit AccountChanged(); }, Qt::QueuedConnection);
    });
}

void CVorelPDFApp::StopAccountRestore()
{
    if (!m_account)
        return;
    m_account->Abort();
    if (m_accountRestore.joinable())
        m_accountRestore.join();
    m_account->SetChangeListener({});
}

int CVorelPDFApp::GetAccountInfo(QString* userName) const
{
    const QString name = m_account && m_account->IsSignedIn() ? m_account->GetUserName() : QString();
    if (userName)
        *userName = name;
    return m_account && m_account->IsSignedIn() ? 1 : 0;
}

void CVorelPDFApp::Logout()
{
    if (m_account)
        m_account->Logout();
}

void CVorelPDFApp::StopRendering()
{
    if (m_engineLoaded)
        PDF_StopRendering();
}

int CVorelPDFApp::ExitInstance()
{
    if (m_instance)
        m_instance->Close();
    StopAccountRestore();
    // However the loop ended (the main window closed, or the program was told to quit with its
    // window still up), every view's workers stop together before the views go one by one.
    StopRendering();
    // Windows first: closing views still record their view history and leave the registries. The
    // window leaves the screen before its views let go of their recorded pages (heavy pages in
    // many tabs take a second).
    if (m_pMainWnd)
        m_pMainWnd->hide();
    delete m_pMainWnd;
    m_pMainWnd = nullptr;
    if (m_viewHistoryLoaded)
        m_viewHistory.Save();
    if (!m_handedOver)
        m_recentFiles.WriteList();
    ReleaseAll();
    SetDocumentTemplate(nullptr);
    ExitLanguage();
    if (m_engineLoaded) {
        PDF_UnLoadSDK();
        m_engineLoaded = false;
    }
    if (m_startupCounter.joinable())
        m_startupCounter.join();
    if (m_fontSetUp.joinable())
        m_fontSetUp.join();
    SetDialogInitHook({});
    SetMenuLoadHook({});
    return CWinApp::ExitInstance();
}

void CVorelPDFApp::GetDpiScale(float* x, float* y)
{
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        m_dpiX = float(s->logicalDotsPerInchX() / 96.0);
        m_dpiY = float(s->logicalDotsPerInchY() / 96.0);
    }
    if (x)
        *x = m_dpiX;
    if (y)
        *y = m_dpiY;
}

void CVorelPDFApp::GetScreenScale(float* x, float* y)
{
    QSize size(1920, 1080);
    if (QScreen* s = QGuiApplication::primaryScreen())
        size = s->size();
    if (x)
        *x = size.width() > 1920 ? float(size.width()) / 1920.f : 1.f;
    if (y)
        *y = size.height() > 1080 ? float(size.height()) / 1080.f : 1.f;
}

void CVorelPDFApp::ApplyUiFont(CWnd* wnd)
{
    if (!wnd)
        return;
    wnd->SendMessage(WM_SETFONT, WPARAM(&m_uiFont), TRUE);
    for (QObject* child : wnd->children())
        if (auto* c = qobject_cast<CWnd*>(child))
            c->SendMessage(WM_SETFONT, WPARAM(&m_uiFont), TRUE);
}

void CVorelPDFApp::SetAlwaysShowFloatBar(int on)
{
    CRegProfile profile;
    profile.SetInt(QStringLiteral("ViewHistory"), QStringLiteral("AlwaysShowFloatBar"), on);
    m_alwaysShowFloatBar = on;
}

QString CVorelPDFApp::GetPrinterDeviceName() const
{
    // The system's default is asked by the print commands when they need it: the printer list
    // is not read at every start.
    return m_printer ? m_printer->name : QString();
}

QString CVorelPDFApp::GetVersionText(bool withBuild) const
{
    const QStringList parts = QCoreApplication::applicationVersion().split(QLatin1Char('.'));
    auto part = [&](int i) { return parts.value(i).toInt(); };
    return withBuild ? QString::asprintf("%d.%d.%d.%04d", part(0), part(1), part(2), part(3))
                     : QString::asprintf("%d.%d.%d", part(0), part(1), part(2));
}

int CVorelPDFApp::RunPageDesignDialog(int kind, IPdfEnginePageDesigner* designer, int currentPage, int* update)
{
    if (!m_factories.pageDesignDialog || !HasPageDesignDialog(kind))
        return 0;
    return m_factories.pageDesignDialog(kind, designer, currentPage, update);
}

void CVorelPDFApp::RunBatchDialog(int mode, const QString& operation, IPdfEnginePageDesigner* designer)
{
    if (m_factories.batchDialog)
        m_factories.batchDialog(mode, operation, designer);
}

int CVorelPDFApp::SendMail(const QString& path, const QString& title, QString* error)
{
    return m_factories.sendMail ? m_factories.sendMail(path, title, error) : -1;
}

int CVorelPDFApp::HasPageDesignDialog(int kind) const
{
    return m_factories.hasPageDesignDialog ? m_factories.hasPageDesignDialog(kind) : 0;
}

#include "moc_VorelPDFApp.cpp"
