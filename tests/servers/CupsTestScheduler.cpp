/*
 * Runs a cupsd in a temporary folder and drives it through the lpadmin and lpstat tools. Start
 * lays out the folder, writes both configuration files, launches cupsd and polls until it answers;
 * AddPdfQueue and the queue checks need that to have happened. What ties the steps together is
 * CUPS_SERVER: Start sets it to the socket in the folder, the tools find the scheduler through it,
 * and a CUPS library already loaded in this process is told separately. Stop ends cupsd and takes
 * the variable back.
 */
#include "tests/servers/CupsTestScheduler.h"
#include "tests/common/ProcessRun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <dlfcn.h>

namespace testservers {

namespace {

const char kPpd[] = "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd";
const char kCupsd[] = "/usr/sbin/cupsd";

// The CUPS client library reads CUPS_SERVER once and keeps that server for the rest of the
// process: when Qt's print support has already asked for printers (an earlier test of the same
// program), the library still talks to the system's scheduler. It is told of the server in use
// (null: back to the default). A library not loaded yet reads the variable when it loads.
void PointCupsClientAt(const QByteArray& server)
{
    // RTLD_NOLOAD gives a handle only when the library is already mapped, so this never loads CUPS
    // by itself. The handle counts as a reference, which the dlclose below gives back.
    void* library = dlopen("libcups.so.2", RTLD_NOW | RTLD_NOLOAD);
    if (!library)
        return;
    using SetServer = void (*)(const char*);
    if (auto setServer = reinterpret_cast<SetServer>(dlsym(library, "cupsSetServer")))
        setServer(server.isEmpty() ? nullptr : server.constData());
    dlclose(library);
}

bool WriteFile(const QString& path, const QString& text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) >= 0;
}

// An unreadable file and an empty one both give an empty string, so PageLog is empty too when
// there is no log yet.
QString ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

// Stop runs in the destructor's body, before the members go, so cupsd has its folder until it is
// told to end.
CupsTestScheduler::~CupsTestScheduler() { Stop(); }

QString CupsTestScheduler::Unavailable()
{
    if (!QFile::exists(QString::fromLatin1(kCupsd)) || QStandardPaths::findExecutable("lpadmin").isEmpty() ||
        QStandardPaths::findExecutable("lpstat").isEmpty() || !QFile::exists(QString::fromLatin1(kPpd)))
        return QStringLiteral("cupsd, the CUPS clients or cups-filters are not installed (scripts/install-deps.sh)");
    return {};
}

bool CupsTestScheduler::Start(QString* why)
{
    *why = Unavailable();
    if (!why->isEmpty())
        return false;
    if (!m_dir.isValid()) {
        *why = QStringLiteral("no temporary folder");
        return false;
    }
    const QString d = m_dir.path();
    // All but "out" are named in the configuration below; "out" is what OutputFolder hands to the
    // queues.
    for (const char* sub : {"etc/ppd", "spool/tmp", "cache", "state", "log", "run", "out"})
        QDir().mkpath(d + "/" + sub);
    // The filters run as the scheduler's own user: they must reach the queue's PPD and the output.
    const auto readable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                          QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                          QFileDevice::ExeOther;
    for (const QString& folder : {d, d + "/etc", d + "/etc/ppd"})
        QFile::setPermissions(folder, readable);
    // In Qt's flags each hex digit is one class of user (owner, current user, group, others) and 7
    // is read, write and execute, so anyone may create files here.
    QFile::setPermissions(d + "/out", QFileDevice::Permissions(0x7777));
    const bool written =
        WriteFile(d + "/etc/cupsd.conf", "Listen " + d +
                                             "/run/cups.sock\nLogLevel info\nErrorPolicy abort-job\n"
                                             "Browsing No\nWebInterface No\nDefaultAuthType None\n"
                                             "PageLogFormat %p %j %{media} %{sides} %{print-color-mode}\n"
                                             "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                             "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                                             "</Policy>\n") &&
        WriteFile(d + "/etc/cups-files.conf", "ServerRoot " + d + "/etc\nRequestRoot " + d + "/spool\nTempDir " + d +
                                                  "/spool/tmp\nCacheDir " + d + "/cache\nStateDir " + d +
                                                  "/state\nAccessLog " + d + "/log/access_log\nErrorLog " + d +
                                                  "/log/error_log\nPageLog " + d + "/log/page_log\nPrintcap " + d +
                                                  "/run/printcap\nFileDevice Yes\nSystemGroup root\n");
    if (!written) {
        *why = QStringLiteral("cannot write the scheduler's configuration");
        return false;
    }
    m_cupsd.setProgram(QString::fromLatin1(kCupsd));
    // With -f cupsd stays in the foreground, so the process QProcess holds is the scheduler itself
    // and Stop signals the right one.
    m_cupsd.setArguments({"-f", "-c", d + "/etc/cupsd.conf", "-s", d + "/etc/cups-files.conf"});
    m_cupsd.setStandardOutputFile(d + "/log/stdout");
    m_cupsd.setStandardErrorFile(d + "/log/stderr");
    m_cupsd.start();
    if (!m_cupsd.waitForStarted(vtest::kToolHangLimitMs)) {
        *why = QStringLiteral("cupsd does not start here");
        return false;
    }
    qputenv("CUPS_SERVER", (d + "/run/cups.sock").toUtf8());
    PointCupsClientAt(qgetenv("CUPS_SERVER"));
    QElapsedTimer ready;
    ready.start();
    // waitForStarted only tells that the program was launched; exit code 0 from lpstat is taken as
    // the sign that the socket answers.
    while (vtest::RunTool("lpstat", {"-r"}).exitCode != 0) {
        if (ready.elapsed() > vtest::kToolHangLimitMs || m_cupsd.state() == QProcess::NotRunning) {
            *why = "cupsd did not come up: " + ReadFile(d + "/log/stderr");
            Stop();
            return false;
        }
        QThread::msleep(20);
    }
    return true;
}

bool CupsTestScheduler::AddPdfQueue(const QString& name, const QString& output, QString* why)
{
    // A scheduler that has just come up may still drop the first connections: try a few times.
    vtest::ProcessResult added;
    for (int attempt = 0; attempt < 20; ++attempt) {
        // The -E after -p enables the queue and lets it accept jobs; placed before -p it would ask
        // for encryption instead. Running the command again for an existing queue just sets it up
        // again, so the retries do no harm. Their pauses add up to one second at most (20 times 50
        // ms).
        added =
            vtest::RunTool("lpadmin", {"-p", name, "-E", "-v", "file://" + output, "-P", QString::fromLatin1(kPpd)});
        if (added.exitCode == 0)
            break;
        QThread::msleep(50);
    }
    if (added.exitCode != 0) {
        *why = "lpadmin: " + added.err;
        return false;
    }
    // The default is one per scheduler, so after several calls the queue added last has it.
    const vtest::ProcessResult chosen = vtest::RunTool("lpadmin", {"-d", name});
    if (chosen.exitCode != 0) {
        *why = "lpadmin -d: " + chosen.err;
        return false;
    }
    return true;
}

bool CupsTestScheduler::QueueEmpty(const QString& name)
{
    const vtest::ProcessResult listed = vtest::RunTool("lpstat", {"-o", name});
    // A failing lpstat counts as "not empty", so WaitQueueEmpty keeps polling instead of taking an
    // error for a finished job.
    return listed.exitCode == 0 && listed.out.trimmed().isEmpty();
}

bool CupsTestScheduler::WaitQueueEmpty(const QString& name)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < vtest::kToolHangLimitMs) {
        if (QueueEmpty(name))
            return true;
        QThread::msleep(50);
    }
    return false;
}

QString CupsTestScheduler::PageLog() const { return ReadFile(m_dir.path() + "/log/page_log"); }

void CupsTestScheduler::Stop()
{
    if (m_cupsd.state() != QProcess::NotRunning) {
        // cupsd takes a second or two to end on SIGTERM.
        ::kill(pid_t(m_cupsd.processId()), SIGTERM);
        // The wait also brings QProcess's state up to date, so a second Stop, such as the
        // destructor's, sends no signal.
        if (!m_cupsd.waitForFinished(10000)) {
            m_cupsd.kill();
            m_cupsd.waitForFinished(5000);
        }
    }
    // The variable is removed only while its value begins with this folder's path; one set to
    // another scheduler since then stays.
    if (qgetenv("CUPS_SERVER").startsWith(m_dir.path().toUtf8())) {
        qunsetenv("CUPS_SERVER");
        PointCupsClientAt({});
    }
}

} // namespace testservers
