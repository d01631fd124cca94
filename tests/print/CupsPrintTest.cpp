// Printing through Qt to a real CUPS queue: a private scheduler on a socket of its own, a queue that
// writes PDF files, a job that completes with its pages and a cancelled job that leaves nothing; the
// printer's properties from the print dialog, and what the queue prints after them.
#include "PrintTestSupport.h"

#include "app/Language.h"
#include "app/VorelPDFApp.h"
#include "engine/PdfEngine.h"
#include "platform/Controls.h"
#include "platform/Messages.h"
#include "print/PrintCommand.h"
#include "print/PrintDlg.h"
#include "print/PrinterManager.h"
#include "print/PrinterPropertiesDlg.h"
#include "print/QtPrinterBackend.h"
#include "print/QtSheetSink.h"
#include "resources/ResourceIds.h"
#include "tests/common/PdfFixtures.h"
#include "tests/common/TestSupport.h"
#include "tests/servers/CupsTestScheduler.h"
#include "ui/controls/CheckBox.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/ControlClasses.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace printtest;

namespace {

// One scheduler for the whole suite (the CUPS client library keeps the first server it reached for
// the rest of the process, and cupsd takes seconds to end); each test prints to a queue of its own.
class CupsPrint : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_cups = new testservers::CupsTestScheduler;
        if (!s_cups->Start(&s_unavailable) && s_unavailable.isEmpty())
            s_unavailable = QStringLiteral("the scheduler did not start");
    }
    static void TearDownTestSuite()
    {
        delete s_cups;
        s_cups = nullptr;
    }

    void SetUp() override
    {
        if (!s_unavailable.isEmpty())
            GTEST_SKIP() << s_unavailable.toStdString();
        m_queue = QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
        m_output = s_cups->OutputFolder() + "/" + m_queue + ".pdf";
        QString why;
        ASSERT_TRUE(s_cups->AddPdfQueue(m_queue, m_output, &why)) << why.toStdString();
    }

    // Waits until the queue holds no job.
    bool QueueEmpties() { return s_cups->WaitQueueEmpty(m_queue); }
    int CompletedJobs() const
    {
        return int(vtest::RunTool("lpstat", {"-W", "completed", "-o", m_queue})
                       .out.trimmed()
                       .split('\n', Qt::SkipEmptyParts)
                       .size());
    }

    static testservers::CupsTestScheduler* s_cups;
    static QString s_unavailable;
    QString m_queue;
    QString m_output;
};

testservers::CupsTestScheduler* CupsPrint::s_cups = nullptr;
QString CupsPrint::s_unavailable;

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
        listed = listed || (p.name == m_queue && p.isDefault);
    ASSERT_TRUE(listed) << "Qt does not list the queue as the default printer";

    JobFixture f(QList<QSize>(3, QSize(595, 842)));
    PrinterSettings settings;
    settings.name = m_queue;
    QtSheetSink sink(m_queue, QString(), false, 150);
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
    settings.name = m_queue;
    QtSheetSink sink(m_queue, QString(), false, 150);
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

// The queue's submit program is waited for as long as it shows signs of life, however slow; one
// that goes silent is stopped with a clear error and leaves no job. Both stand-ins run first on
// PATH; the slow one ends by handing the job to the real lp.
TEST_F(CupsPrint, TheSubmitProgramIsGivenUpOnlyWhenItGoesSilent)
{
    const QString realLp = QStandardPaths::findExecutable(QStringLiteral("lp"));
    ASSERT_FALSE(realLp.isEmpty());
    const int stallMs = 1500;
    struct Case {
        const char* what;
        QByteArray script;
        int result;
        int completed;
    } cases[] = {
        {"silent", "exec sleep 600", 0, 0},
        // Dots on its error channel, each long before the stall limit, for four seconds and on while the
        // real lp waits for the queue's answer (which a loaded machine may delay past the short limit).
        {"slow but moving",
         "(while :; do printf . >&2; sleep 0.2; done) & dots=$!; sleep 4; '" + QFile::encodeName(realLp) +
             "' \"$@\"; s=$?; kill $dots; exit $s",
         1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = CompletedJobs();
        vtest::PathStub lp(QStringLiteral("lp"), c.script);
        ASSERT_TRUE(lp.IsReady());
        JobFixture f(QList<QSize>(2, QSize(595, 842)));
        PrinterSettings settings;
        settings.name = m_queue;
        QtSheetSink sink(m_queue, QString(), false, 150);
        sink.SetQueueStallForTesting(stallMs);
        Prepare(f, QtPrinterBackend().Metrics(settings));
        QElapsedTimer clock;
        clock.start();
        ASSERT_EQ(f.job.Print(sink, settings), c.result) << f.job.GetErrorText().toStdString();
        if (c.result == 0) {
            EXPECT_EQ(f.job.GetErrorText(), LoadLangString(IDS_PRINT_QUEUE_SILENT).arg(m_queue).arg(stallMs / 1000));
        } else {
            EXPECT_GT(clock.elapsed(), 2 * stallMs) << "the stand-in did not outlast the stall limit";
        }
        ASSERT_TRUE(QueueEmpties());
        EXPECT_EQ(CompletedJobs() - before, c.completed);
        if (c.completed > 0) {
            EXPECT_EQ(vtest::RunTool("qpdf", {"--show-npages", m_output}).out.trimmed(), "2");
        }
    }
}

} // namespace

namespace {

// A document of A4 pages in a host, and the print dialog over the system's printers (the private
// queue and "PDF file"), opened as the print command does, without its modal loop.
struct SystemPrintDialog {
    SystemPrintDialog()
    {
        PDF_LoadSDK();
        RegisterSkinnedControlClasses();
        const QString path = dir.filePath("doc.pdf");
        vtest::WritePagesPdf(path, QList<QSize>(2, QSize(595, 842)));
        doc.reset(PDSDK_NewDocument());
        EXPECT_EQ(doc->Load(path, 0), kPdfLoadOk);
        host = std::make_unique<DocumentHost>(doc.get());
        services.backend = &backend;
        command.reset(static_cast<CPrintCommand*>(CreatePrintCommand(host.get(), 0, QString(), services)));
        command->Source().RebuildPageCache();
        dlg = std::make_unique<CPrintDlg>(&command->Options(), &command->Source(), &command->Printers(), host.get());
        dlg->Create(IDD_PRINT, nullptr);
        dlg->show();
    }

    QString Selected(int id) const
    {
        auto* combo = dlg->GetDlgItemAs<CBrxEdtComboBox>(id);
        QString text;
        combo->GetItemText(combo->GetCurSel(), text);
        return text;
    }
    bool Checked(int id) const { return dlg->GetDlgItemAs<CBrxEdtCheckBox>(id)->GetCheck() != 0; }
    void ChoosePrinter(const QString& name)
    {
        auto* combo = dlg->GetDlgItemAs<CBrxEdtComboBox>(IDC_PRINT_PRINTER_COMBO);
        const int index = combo->FindString(name);
        ASSERT_GE(index, 0) << name.toStdString();
        combo->SelectItem(combo->GetItem(index));
        QCoreApplication::sendPostedEvents(dlg.get(), QEvent::MetaCall);
    }
    void Click(CWnd& window, int id) { window.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

    struct Releaser {
        void operator()(CPrintCommand* c) const { c->Release(); }
    };

    QTemporaryDir dir;
    EngineDocumentRef doc;
    std::unique_ptr<DocumentHost> host;
    QtPrinterBackend backend;
    PrintServices services;
    std::unique_ptr<CPrintCommand, Releaser> command;
    std::unique_ptr<CPrintDlg> dlg;
};

// A5, landscape, both sides turned on the short edge, grayscale.
void ChooseA5LandscapeShortEdgeGray(CPrinterPropertiesDlg& properties)
{
    ChooseProperty(properties, IDC_PRINTER_PROPERTIES_PAPER_SIZE, "A5");
    ChooseProperty(properties, IDC_PRINTER_PROPERTIES_ORIENTATION, "Horizontal");
    CheckProperty(properties, IDC_PRINTER_PROPERTIES_BOTH_SIDED, true);
    ChooseProperty(properties, IDC_PRINTER_PROPERTIES_FLIP, "Invert along short edge");
    CheckProperty(properties, IDC_PRINTER_PROPERTIES_GRAYSCALE, true);
}

TEST_F(CupsPrint, ThePrintersPropertiesChooseWhatTheQueuePrints)
{
    CVorelPDFApp app{AppFactories{}};
    SystemPrintDialog f;
    f.ChoosePrinter(CPrinterManager::PdfFilePrinterName());
    EXPECT_FALSE(f.dlg->GetDlgItem(IDC_PRINT_PROPERTIES)->isEnabled()) << "\"PDF file\" has no settings of its own";
    f.ChoosePrinter(m_queue);
    ASSERT_TRUE(f.dlg->GetDlgItem(IDC_PRINT_PROPERTIES)->isEnabled());

    // What the queue offers is what the dialog shows; Cancel changes nothing.
    const PrinterSettings before = f.dlg->CurrentSettings();
    const QString paperBefore = f.Selected(IDC_PRINT_PAPER_SIZE);
    ASSERT_TRUE(AnswerPrinterProperties(*f.dlg, [](CPrinterPropertiesDlg& properties) {
        auto* paper = properties.GetDlgItemAs<CComboBox>(IDC_PRINTER_PROPERTIES_PAPER_SIZE);
        EXPECT_GE(paper->FindStringExact(-1, "Letter"), 0);
        EXPECT_GE(paper->FindStringExact(-1, "A4"), 0);
        EXPECT_GE(paper->FindStringExact(-1, "A5"), 0);
        EXPECT_TRUE(properties.GetDlgItem(IDC_PRINTER_PROPERTIES_BOTH_SIDED)->isEnabled());
        EXPECT_TRUE(properties.GetDlgItem(IDC_PRINTER_PROPERTIES_GRAYSCALE)->isEnabled());
        ChooseA5LandscapeShortEdgeGray(properties);
        properties.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    }));
    const PrinterSettings kept = f.dlg->CurrentSettings();
    EXPECT_EQ(kept.pageSize.id(), before.pageSize.id());
    EXPECT_EQ(kept.orientation, before.orientation);
    EXPECT_EQ(kept.duplex, before.duplex);
    EXPECT_EQ(kept.color, before.color);
    EXPECT_EQ(f.Selected(IDC_PRINT_PAPER_SIZE), paperBefore);
    ASSERT_NE(before.pageSize.id(), QPageSize::A5);
    ASSERT_NE(before.duplex, PrintDuplex::ShortEdge);

    // OK: the choices show in the print dialog and go to the queue with the job.
    ASSERT_TRUE(AnswerPrinterProperties(*f.dlg, [](CPrinterPropertiesDlg& properties) {
        ChooseA5LandscapeShortEdgeGray(properties);
        properties.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    }));
    EXPECT_EQ(f.Selected(IDC_PRINT_PAPER_SIZE), "A5");
    EXPECT_EQ(f.Selected(IDC_PRINT_ORIENTATION), "Horizontal");
    EXPECT_TRUE(f.Checked(IDC_PRINT_BOTH_SIDED));
    EXPECT_EQ(f.Selected(IDC_PRINT_FLIP), "Invert along short edge");
    EXPECT_TRUE(f.Checked(IDC_PRINT_GRAYSCALE));
    f.Click(*f.dlg, IDOK);
    EXPECT_EQ(f.dlg->RunResult(), 1) << f.dlg->GetErrorText().toStdString();
    ASSERT_TRUE(QueueEmpties());
    EXPECT_EQ(CompletedJobs(), 1);
    // The scheduler's own record of the job's pages, and the file the queue wrote.
    const QString log = s_cups->PageLog();
    EXPECT_TRUE(log.contains(QRegularExpression("^" + m_queue + " \\d+ A5 two-sided-short-edge monochrome$",
                                                QRegularExpression::MultilineOption)))
        << log.toStdString();
    EXPECT_EQ(vtest::RunTool("qpdf", {"--show-npages", m_output}).out.trimmed(), "2");
    EXPECT_TRUE(vtest::RunTool("pdfinfo", {m_output}).out.contains("420 x 595 pts (A5)"))
        << vtest::RunTool("pdfinfo", {m_output}).out.toStdString();
}

// Where mutool draws the red and the blue of a page, as the centres of their pixels in the page's
// width and height (0..1); negative when a colour is missing.
struct MarkPlaces {
    QPointF red{-1, -1}, blue{-1, -1};
};
MarkPlaces MarksDrawn(const QString& pdf, int page)
{
    const QString png = pdf + QStringLiteral("-marks-%1.png").arg(page);
    vtest::RunTool("mutool", {"draw", "-q", "-r", "20", "-o", png, pdf, QString::number(page)});
    const QImage image(png);
    QPointF red, blue;
    int reds = 0, blues = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 80 && c.blue() < 80) {
                red += QPointF(x, y);
                ++reds;
            } else if (c.blue() > 200 && c.red() < 80 && c.green() < 80) {
                blue += QPointF(x, y);
                ++blues;
            }
        }
    }
    MarkPlaces places;
    const QSizeF size = image.size();
    if (reds)
        places.red = QPointF(red.x() / reds / size.width(), red.y() / reds / size.height());
    if (blues)
        places.blue = QPointF(blue.x() / blues / size.width(), blue.y() / blues / size.height());
    return places;
}

// A portrait page printed on A5 turned landscape, both sides turned on the short edge. Auto-rotate
// lays the page a quarter turn counter-clockwise across the landscape sheet (as the dialog's preview
// shows it), and the queue gets that sheet a quarter turn counter-clockwise on the upright A5 paper,
// as a print stream's landscape is defined. So the paper as fed shows the page upside down, and
// held as the landscape sheet it reads as the preview; every side is alike: the printer, told the
// sides, turns the backs itself.
TEST_F(CupsPrint, ALandscapeSheetReachesThePaperTurnedAsTheStreamDefinesLandscape)
{
    if (!vtest::HaveTool("mutool"))
        GTEST_SKIP() << "mutool draws the pages";
    // A red square in the page's top left corner, a blue one in its bottom right.
    const QByteArray content = "1 0 0 rg 0 692 100 100 re f 0 0 1 rg 512 0 100 100 re f";
    const QByteArray page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R >>";
    JobFixture f(QList<QSize>{});
    const QString source = f.dir.filePath("marks.pdf");
    vtest::WriteTestFile(
        source, vtest::RawPdf(
                    {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>", page, page,
                     "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream"}));
    const MarkPlaces upright = MarksDrawn(source, 1);
    ASSERT_LT(upright.red.x(), 0.5);
    ASSERT_LT(upright.red.y(), 0.5);
    ASSERT_GT(upright.blue.x(), 0.5);
    ASSERT_GT(upright.blue.y(), 0.5);

    f.source.Open(source, {});
    f.options.m_nPageCount = 2;
    f.options.AddPage(0);
    f.options.AddPage(1);
    PrinterSettings settings;
    settings.name = m_queue;
    settings.pageSize = QPageSize(QPageSize::A5);
    settings.orientation = 2;
    settings.duplex = PrintDuplex::ShortEdge;
    QtSheetSink sink(m_queue, QString(), false, 150);
    Prepare(f, QtPrinterBackend().Metrics(settings));
    ASSERT_EQ(f.options.m_arrPages[0]->m_nRotation, 3) << "auto-rotate turns the page counter-clockwise";
    ASSERT_EQ(f.job.Print(sink, settings), 1) << f.job.GetErrorText().toStdString();
    ASSERT_TRUE(QueueEmpties());
    EXPECT_TRUE(s_cups->PageLog().contains(
        QRegularExpression("^" + m_queue + " \\d+ A5 two-sided-short-edge ", QRegularExpression::MultilineOption)));
    EXPECT_TRUE(vtest::RunTool("pdfinfo", {m_output}).out.contains("420 x 595 pts (A5)"));
    for (int side = 1; side <= 2; ++side) {
        // Turned twice a quarter counter-clockwise: the corners change places.
        const MarkPlaces printed = MarksDrawn(m_output, side);
        EXPECT_GT(printed.red.x(), 0.5) << "side " << side;
        EXPECT_GT(printed.red.y(), 0.5) << "side " << side;
        EXPECT_GE(printed.blue.x(), 0) << "side " << side;
        EXPECT_LT(printed.blue.x(), 0.5) << "side " << side;
        EXPECT_GE(printed.blue.y(), 0) << "side " << side;
        EXPECT_LT(printed.blue.y(), 0.5) << "side " << side;
    }
}

} // namespace
