// The compress and PDF To Image dialogs run as a user would: their faces, Cancel, and what they
// leave on disk.
#include "document/OutputNames.h"
#include "engine/PdfCompressor.h"
#include "engine/PdfEngine.h"
#include "export/CompressPDFDlg.h"
#include "export/PDF2ImgDlg.h"
#include "platform/ExternalOpener.h"
#include "platform/MessageBox.h"
#include "resources/ResourceIds.h"
#include "tests/common/TestSupport.h"
#include "ui/controls/ControlClasses.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Runs the compress and image-export dialogs for real, in their own modal loops, on PDFs that
// mutool makes in a fresh temporary folder. Message boxes and requests to open or show a file
// never reach the desktop: hooks write them to m_messages and m_shown, which the tests compare
// afterwards. DoModal blocks, so a test that has to act while a dialog is up sets a timer first.
// Each test then checks what the dialog said and which files it left.
class ExportDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        PDF_LoadSDK();
        RegisterSkinnedControlClasses();
        // The word in front keeps the two kinds apart in one list: "show " plus the path for a
        // file shown in its folder, "open " for anything else.
        SetExternalOpenHook([this](ExternalOpenKind kind, const QString& path) {
            m_shown << (kind == ExternalOpenKind::FileInFolder ? QStringLiteral("show ") : QStringLiteral("open ")) +
                           path;
            return true;
        });
        // Every message box is answered with Cancel at once, so no test waits for a person, and a
        // question such as opening the target folder counts as declined.
        SetMessageBoxResponder([this](const QString& text, const QString&, UINT) {
            m_messages << text;
            return IDCANCEL;
        });
    }
    void TearDown() override
    {
        // Both hooks hold a pointer to this fixture and would write into destroyed lists if they
        // stayed set after the test.
        SetExternalOpenHook({});
        SetMessageBoxResponder({});
        PDF_UnLoadSDK();
    }
    QString Path(const QString& name) const { return m_dir.filePath(name); }

    // Makes a PDF from one text file of drawing operators per page, so page 0 of good.pdf comes
    // from good.pdf.p0.txt. The lines starting with %% tell mutool the page size and the font.
    QString MakePdf(const QString& name, int pages, int pointsWide = 612)
    {
        QStringList args{"create", "-o", Path(name)};
        for (int i = 0; i < pages; ++i) {
            const QString file = Path(QString("%1.p%2.txt").arg(name).arg(i));
            QFile f(file);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            // The temporary stream flushes into f at the end of this statement, and f closes when
            // the loop body ends, so every page file is complete before mutool reads it.
            QTextStream(&f) << "%%MediaBox 0 0 " << pointsWide << " 792\n%%Font F1 Helvetica\n"
                            << "0.2 0.5 0.3 rg 40 40 300 300 re f 0 g BT /F1 30 Tf 50 700 Td (Page " << i + 1
                            << ") Tj ET\n";
            args << file;
        }
        EXPECT_EQ(vtest::RunTool("mutool", args).exitCode, 0);
        return Path(name);
    }

    QTemporaryDir m_dir;
    QStringList m_shown;
    QStringList m_messages;
};

TEST_F(ExportDialogsTest, CompressOutputNamesNeverReplaceAnything)
{
    const QString folder = Path("out/");
    QDir().mkpath(folder);
    struct Case {
        const char* source;
        const char* expected;
    } cases[] = {
        {"/d/report.pdf", "report_Compressed.pdf"},
        {"/d/scan.final.pdf", "scan.final_Compressed.pdf"},
        {"/d/noext", "noext_Compressed"},
        {"/d/.hidden", ".hidden_Compressed"},
        {"/d/Bericht Ü.pdf", "Bericht Ü_Compressed.pdf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompressOutputPath(folder, QString::fromUtf8(c.source)), folder + QString::fromUtf8(c.expected));
    // An earlier copy stays; the new one is numbered.
    QFile(folder + "report_Compressed.pdf").open(QIODevice::WriteOnly);
    // With the plain name and number 1 both taken, the search has to go on to 2.
    QFile(folder + "report_Compressed1.pdf").open(QIODevice::WriteOnly);
    EXPECT_EQ(CompressOutputPath(folder, "/d/report.pdf"), folder + "report_Compressed2.pdf");
    // A source that already lies in the output folder under the output's name is not its own output.
    EXPECT_EQ(CompressOutputPath(folder, folder + "x_Compressed.pdf"), folder + "x_Compressed_Compressed.pdf");
}

TEST_F(ExportDialogsTest, CompressShowsTheDoneFaceOnlyOnSuccess)
{
    const QString good = MakePdf("good.pdf", 2);
    QFile damaged(Path("damaged.pdf"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(QByteArray(2000, 'q'));
    damaged.close();
    QDir().mkpath(Path("out"));

    struct Case {
        QString source;
        int state;
        const char* says;
    } cases[] = {
        {good, CCompressPDFDlg::kDone, "PDF compressed successfully!"},
        {Path("damaged.pdf"), CCompressPDFDlg::kFailed, "damaged"},
        {Path("gone.pdf"), CCompressPDFDlg::kFailed, "cannot be opened"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        // The list is shared by all cases and compared whole below, so what an earlier case showed
        // must go first.
        m_shown.clear();
        CCompressPDFDlg dialog;
        dialog.m_strFilePath = c.source;
        dialog.m_strOutputFolder = Path("out/");
        QTimer poll;
        // Runs inside the dialog's modal loop. Once the state has left kWorking it takes a
        // picture, checks the message and ends the dialog; without that, DoModal would not return
        // here.
        QObject::connect(&poll, &QTimer::timeout, &dialog, [&] {
            if (dialog.GetState() != CCompressPDFDlg::kWorking) {
                dialog.grab().save(vtest::ShotPath(QString("compress-face-%1.png").arg(dialog.GetState())));
                EXPECT_TRUE(dialog.GetDlgItemText(IDC_COMPRESS_PDF_MESSAGE).contains(c.says))
                    << dialog.GetDlgItemText(IDC_COMPRESS_PDF_MESSAGE).toStdString();
                dialog.EndDialog(IDCANCEL);
            }
        });
        poll.start(10);
        dialog.DoModal();
        EXPECT_EQ(dialog.GetState(), c.state);
        const bool done = c.state == CCompressPDFDlg::kDone;
        // isVisibleTo asks whether the button would show if the dialog did, so the answer still
        // holds after the dialog has closed.
        EXPECT_EQ(dialog.GetDlgItem(IDC_COMPRESS_PDF_OPEN_FILE)->isVisibleTo(&dialog), done);
        EXPECT_EQ(dialog.GetDlgItem(IDCANCEL)->isVisibleTo(&dialog), !done);
        // The file manager shows the copy only when there is one.
        EXPECT_EQ(m_shown, done ? QStringList{"show " + dialog.m_strOutputPath} : QStringList{});
        EXPECT_EQ(QFileInfo::exists(dialog.m_strOutputPath), done);
        if (done) {
            EXPECT_EQ(vtest::RunTool("qpdf", {"--check", dialog.m_strOutputPath}).exitCode, 0);
        }
    }
    // One file for all three cases: the copy of good.pdf. Hidden names are listed too, so a
    // temporary file left by a failed run would be counted.
    EXPECT_EQ(QDir(Path("out")).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(ExportDialogsTest, CancellingTheCompressLeavesNothing)
{
    const QString source = MakePdf("many.pdf", 400);
    QDir().mkpath(Path("out"));
    CCompressPDFDlg dialog;
    dialog.m_strFilePath = source;
    dialog.m_strOutputFolder = Path("out/");
    // Queued before DoModal, this fires as soon as the modal loop runs, and sends the same command
    // as a click on Cancel. The 400 pages keep the work going long enough to be interrupted.
    QTimer::singleShot(0, &dialog, [&] { dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // Lets events still in the queue arrive before the folder is looked at.
    vtest::ProcessEvents();
    EXPECT_TRUE(QDir(Path("out")).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(m_shown.isEmpty());
}

TEST_F(ExportDialogsTest, ExportEndsWithTheQuestionOrTheReason)
{
    const QString source = MakePdf("report.pdf", 3);
    struct Case {
        QString source;
        const char* asks;
        int images;
    } cases[] = {
        {source, "Converting finished. Do you want to open the target folder?", 3},
        {Path("missing.pdf"), "The pages could not be exported.", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        m_messages.clear();
        CPDF2ImgDlg dialog;
        dialog.m_strFilePath = c.source;
        dialog.m_strOutputFolder = Path("out/");
        dialog.m_nImageFormat = kImageJpeg;
        // The dialog ends with IDOK even when nothing could be exported; only the message and
        // GetResult() tell the two cases apart.
        EXPECT_EQ(dialog.DoModal(), IDOK);
        ASSERT_EQ(m_messages.size(), 1);
        EXPECT_TRUE(m_messages[0].startsWith(c.asks)) << m_messages[0].toStdString();
        EXPECT_EQ(dialog.GetResult().written, c.images);
    }
    // The images go into a subfolder named after the document, here out/report.
    EXPECT_EQ(QDir(Path("out/report")).entryList({"report_Page*.jpg"}, QDir::Files).size(), 3);
    EXPECT_TRUE(m_shown.isEmpty()); // Cancel on the question opens nothing
}

TEST_F(ExportDialogsTest, CancelDuringTheExportAsksNothing)
{
    const QString source = MakePdf("long.pdf", 60);
    CPDF2ImgDlg dialog;
    dialog.m_strFilePath = source;
    dialog.m_strOutputFolder = Path("out");
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &dialog, [&] {
        // Cancel once the counter says page 2 is on its way.
        if (dialog.GetDlgItemText(IDC_PDF_TO_IMAGE_COUNTER).startsWith("Current page: 2"))
            dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    // An interval of 0 fires on every pass of the event loop, so the counter is read as often as
    // possible. The prefix also matches pages 20 to 29, a second chance if page 2 goes by unseen.
    poll.start(0);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    vtest::ProcessEvents();
    EXPECT_TRUE(m_messages.isEmpty());
    const QStringList left = QDir(Path("out/long")).entryList(QDir::Files | QDir::Hidden);
    // The worker runs ahead of the counter it posts, so only "well before the end" is certain here;
    // the engine's own test pins the page it stops at.
    EXPECT_LT(left.size(), 60) << left.join(' ').toStdString();
    // Every file left carries a final image name, so a temporary file from the interrupted page
    // would fail here.
    for (const QString& name : left)
        EXPECT_TRUE(name.endsWith(".png") && name.startsWith("long_Page")) << name.toStdString();
}

} // namespace
