/*
 * Wraps Qt's event loop with start-up and shut-down, and refreshes command states when the loop
 * runs out of work. The application-wide event filter only marks a refresh as pending; the
 * dispatcher's aboutToBlock signal then queues a zero timer, whose callback visits the visible
 * windows. A burst of events thus costs one pass, not one per event.
 */
#include "platform/WinApp.h"

#include "platform/Wnd.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFileInfo>
#include <QTimer>

namespace {
// The single application object of the process. Everything else reaches it through here.
CWinApp* g_app = nullptr;
} // namespace

CWinApp* AfxGetApp() { return g_app; }

CWnd* AfxGetMainWnd() { return g_app ? g_app->m_pMainWnd : nullptr; }

CWinApp::CWinApp(const QString& appName) : m_appName(appName)
{
    Q_ASSERT(!g_app);
    g_app = this;
    if (QCoreApplication* qapp = QCoreApplication::instance()) {
        QStringList args = qapp->arguments();
        if (!args.isEmpty())
            args.removeFirst();
        m_arguments = args;
        qapp->installEventFilter(this);
        if (auto* dispatcher = QAbstractEventDispatcher::instance())
            connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
                // The second flag keeps a further timer from being queued while one waits. The
                // timer also wakes the loop, which was about to sleep.
                if (m_idlePending && !m_idleScheduled) {
                    m_idleScheduled = true;
                    QTimer::singleShot(0, this, [this] {
                        m_idleScheduled = false;
                        RunIdleUpdate();
                    });
                }
            });
    }
}

CWinApp::~CWinApp()
{
    if (QCoreApplication* qapp = QCoreApplication::instance())
        qapp->removeEventFilter(this);
    if (g_app == this)
        g_app = nullptr;
}

int CWinApp::Run()
{
    if (!InitInstance())
        return ExitInstance();
    RequestIdleUpdate();
    const int loopCode = QApplication::exec();
    // A non-zero code stored by Quit wins; the loop's own result fills in only when none was
    // stored.
    if (m_exitCode == 0)
        m_exitCode = loopCode;
    return ExitInstance();
}

void CWinApp::Quit(int exitCode)
{
    m_exitCode = exitCode;
    QCoreApplication::exit(exitCode);
}

QString CWinApp::GetProgramPath() const { return QCoreApplication::applicationFilePath(); }

QString CWinApp::GetProgramDir() const { return QCoreApplication::applicationDirPath(); }

void CWinApp::RequestIdleUpdate() { m_idlePending = true; }

void CWinApp::RunIdleUpdate()
{
    // Cleared before the pass, so that a request made by a handler during it survives and brings
    // another pass.
    m_idlePending = false;
    const auto tops = QApplication::topLevelWidgets();
    for (QWidget* top : tops) {
        if (!top->isVisible())
            continue;
        if (auto* w = qobject_cast<CWnd*>(top))
            w->OnIdleUpdateCmdUI();
        const auto children = top->findChildren<CWnd*>();
        for (CWnd* c : children)
            if (c->isVisible())
                c->OnIdleUpdateCmdUI();
    }
}

bool CWinApp::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::FocusIn:
    case QEvent::WindowActivate:
    case QEvent::Show:
    case QEvent::Close:
        // The event is only noted here and still reaches its target.
        m_idlePending = true;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

#include "moc_WinApp.cpp"
