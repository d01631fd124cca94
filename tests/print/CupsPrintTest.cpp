// Printing through Qt to a real CUPS queue: a private scheduler on a socket of its own, a queue that
// writes PDF files, a job that completes with its pages and a cancelled job that leaves nothing.
#include "PrintTestSupport.h"

#include "print/QtPrinterBackend.h"
#include "print/QtSheetSink.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

using namespace printtest;

namespace {

const char kPpd[] = "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd";

class CupsPrint : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QFile::exists("/usr/sbin/cupsd") || !vtest::HaveTool("lpadmin") || !vtest::HaveTool("lpstat") ||
            !QFile::exists(kPpd))
            GTEST_SKIP() << "cupsd, the CUPS clients or cups-filters are not installed (scripts/install-deps.sh)";
        const QString d = m_dir.path();
        for (const char* sub : {"etc/ppd", "spool/tmp", "cache", "state", "log", "run", "out"})
            QDir().mkpath(d + "/" + sub);
        // The filters run as the scheduler's own user: they must reach the queue's PPD and the output.
        const auto readable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                              QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                              QFileDevice::ExeOther;
        for (const QString& folder : {d, d + "/etc", d + "/etc/ppd"})
            QFile::setPermissions(folder, readable);
        QFile::setPermissions(d + "/out", QFileDevice::Permissions(0x7777));
        WriteFile(d + "/etc/cupsd.conf", "Listen " + d +
                                             "/run/cups.sock\nLogLevel info\nErrorPolicy abort-job\n"
                                             "Browsing No\nWebInterface No\nDefaultAuthType None\n"
                                             "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                             "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                                             "</Policy>\n");
        WriteFile(d + "/etc/cups-files.conf", "ServerRoot " + d + "/etc\nRequestRoot " + d + "/spool\nTempDir " + d +
                                                  "/spool/tmp\nCacheDir " + d + "/cache\nStateDir " + d +
                                                  "/state\nAccessLog " + d + "/log/access_log\nErrorLog " + d +
                                                  "/log/error_log\nPageLog " + d + "/log/page_log\nPrintcap " + d +
                                                  "/run/printcap\nFileDevice Yes\nSystemGroup root\n");
        m_cupsd.setProgram("/usr/sbin/cupsd");
        m_cupsd.setArguments({"-f", "-c", d + "/etc/cupsd.conf", "-s", d + "/etc/cups-files.conf"});
        m_cupsd.setStandardOutputFile(d + "/log/stdout");
        m_cupsd.setStandardErrorFile(d + "/log/stderr");
        m_cupsd.start();
        if (!m_cupsd.waitForStarted(5000))
            GTEST_SKIP() << "cupsd does not start here";
        // Qt and the CUPS clients of this process and its children talk to this scheduler only.
        qputenv("CUPS_SERVER", (d + "/run/cups.sock").toUtf8());
        QElapsedTimer ready;
        ready.start();
        while (vtest::RunTool("lpstat", {"-r"}).exitCode != 0) {
            if (ready.elapsed() > 10000 || m_cupsd.state() == QProcess::NotRunning)
                GTEST_SKIP() << "cupsd did not come up: " << ReadFile(d + "/log/stderr").toStdString();
            QThread::msleep(20);
        }
        m_output = d + "/out/TestPdf.pdf";
        // A scheduler that has just come up may still drop the first connections: try a few times.
        vtest::ProcessResult added;
        for (int attempt = 0; attempt < 20; ++attempt) {
            added = vtest::RunTool("lpadmin", {"-p", "TestPdf", "-E", "-v", "file://" + m_output, "-P", kPpd});
            if (added.exitCode == 0)
                break;
            QThread::msleep(50);
        }
        ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
        ASSERT_EQ(vtest::RunTool("lpadmin", {"-d", "TestPdf"}).exitCode, 0);
    }

    void TearDown() override
    {
        if (m_cupsd.state() != QProcess::NotRunning) {
            ::kill(pid_t(m_cupsd.processId()), SIGTERM);
            if (!m_cupsd.waitForFinished(10000)) {
                m_cupsd.kill();
                m_cupsd.waitForFinished(5000);
            }
        }
        qunsetenv("CUPS_SERVER");
    }

    static void WriteFile(const QString& path, const QString& text)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    static QString ReadFile(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Waits until the queue holds no job.
    static bool QueueEmpties()
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 30000) {
            if (vtest::RunTool("lpstat", {"-o", "TestPdf"}).out.trimmed().isEmpty())
                return true;
            QThread::msleep(50);
        }
        return false;
    }
    static int CompletedJobs()
    {
        return int(vtest::RunTool("lpstat", {"-W", "completed", "-o", "TestPdf"})
                       .out.trimmed()
                       .split('\n', Qt::SkipEmptyParts)
                       .size());
    }

    QTemporaryDir m_dir;
    QProcess m_cupsd;
    QString m_output;
};

void Prepare(JobFixture& f, const DeviceMetrics& metrics)
{
    f.job.SetDeviceMetrics(metrics);
    f.job.PreparePageList();
    f.job.SetPageSizes();
    f.job.AutoRotate();
    f.job.ComputePrintScales();
}

TEST_F(CupsPrint, AJobReachesTheQueueAndItsFile)
{
    QtPrinterBackend backend;
    bool listed = false;
    for (const PrinterInfo& p : backend.Printers())
        listed = listed || (p.name == "TestPdf" && p.isDefault);
    ASSERT_TRUE(listed) << "Qt does not list the queue as the default printer";

    JobFixture f(QList<QSize>(3, QSize(595, 842)));
    PrinterSettings settings;
    settings.name = "TestPdf";
    QtSheetSink sink("TestPdf", QString(), false, 150);
    Prepare(f, backend.Metrics(settings));
    ASSERT_EQ(f.job.Print(sink, settings), 1) << f.job.GetErrorText().toStdString();
    ASSERT_TRUE(QueueEmpties());
    EXPECT_EQ(CompletedJobs(), 1);
    EXPECT_EQ(vtest::RunTool("qpdf", {"--check", m_output}).exitCode, 0);
    EXPECT_EQ(vtest::RunTool("qpdf", {"--show-npages", m_output}).out.trimmed(), "3");
}

TEST_F(CupsPrint, ACancelledJobLeavesNoJob)
{
    JobFixture f(QList<QSize>(3, QSize(595, 842)));
    PrinterSettings settings;
    settings.name = "TestPdf";
    QtSheetSink sink("TestPdf", QString(), false, 150);
    struct CancelAfterFirst : IPrintProgressSink {
        CPrintJob* job;
        int sheets = 0;
        void OnProgress(int, int) override
        {
            ++sheets;
            job->Cancel();
        }
    } cancel;
    cancel.job = &f.job;
    f.job.m_pSink = &cancel;
    Prepare(f, QtPrinterBackend().Metrics(settings));
    EXPECT_EQ(f.job.Print(sink, settings), 0);
    EXPECT_EQ(cancel.sheets, 1) << "the job started printing before it was cancelled";
    ASSERT_TRUE(QueueEmpties());
    EXPECT_EQ(CompletedJobs(), 0);
    EXPECT_FALSE(QFile::exists(m_output) && QFile(m_output).size() > 0);
}

} // namespace
