// The batch tool's local modes (combine, split, compress, page design, page images) over small
// files made here, their outputs judged by qpdf and mutool, and Cancel in every mode.
#include "app/Language.h"
#include "batchrun/BatchOutputs.h"
#include "batchrun/BatchTasks.h"
#include "engine/PdfPageDesigner.h"
#include "resources/ResourceIds.h"
#include "tests/batch/BatchFeatureSupport.h"
#include "tests/common/FileModeChecks.h"

#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

#include <sys/stat.h>

using namespace batchtest;

namespace {

// The number of annotations on each page, as qpdf reads the file.
QList<int> AnnotsPerPage(const QString& path)
{
    QList<int> counts;
    for (const QJsonValue& page : vtest::QpdfPageObjects(path)) {
        const QJsonValue annots = page.toObject().value("/Annots");
        counts << (annots.isArray() ? annots.toArray().size() : annots.isString() ? 1 : 0);
    }
    return counts;
}

struct DocumentCloser {
    void operator()(IPdfEngineDocument* d) const
    {
        d->Close(0);
        PDSDK_ReleaseDocument(d);
    }
};
using DocPtr = std::unique_ptr<IPdfEngineDocument, DocumentCloser>;

DocPtr Open(const QString& path)
{
    DocPtr doc(PDSDK_NewDocument());
    if (doc->Load(path, 0) != kPdfLoadOk)
        return nullptr;
    return doc;
}

QString PageText(const QString& path)
{
    return vtest::RunTool("mutool", {"draw", "-q", "-F", "txt", "-o", "-", path}).out;
}

} // namespace

TEST_F(BatchTest, CombineKeepsOrderAndAnnotationsAndReportsTheDamagedFile)
{
    const QString a = MakePdf(In("a.pdf"), 2);
    const QString b = MakeAnnotatedPdf(In("b.pdf"), 3);
    const QString c = MakeDamaged(In("c.pdf"));
    RecordingReport first;
    const BatchSummary s = Run({a, b, c}, Options(kBatchCombine, "combin"), first);
    EXPECT_EQ(first.Outcome(3), QStringList({"done", "done", "failed"}));
    EXPECT_FALSE(first.reasons[2].isEmpty());
    EXPECT_EQ(s.done, 2);
    EXPECT_EQ(s.failed, 1);
    const QString out = Out("a_Combine.pdf");
    EXPECT_EQ(first.result, out);
    EXPECT_EQ(Pages(out), 5);
    EXPECT_TRUE(QpdfChecks(out));
    EXPECT_EQ(AnnotsPerPage(out), QList<int>({0, 0, 1, 0, 0})) << "b's square stays on b's first page";
    EXPECT_TRUE(PageText(out).contains("Page 2"));

    // A second run never replaces the first result.
    const QByteArray before = Bytes(out);
    RecordingReport second;
    Run({a, b}, Options(kBatchCombine, "combin"), second);
    EXPECT_EQ(Bytes(out), before);
    EXPECT_EQ(second.result, Out("a_Combine1.pdf"));
    EXPECT_EQ(Pages(Out("a_Combine1.pdf")), 5);
}

TEST_F(BatchTest, CombineOfOnlyBadFilesWritesNothing)
{
    RecordingReport report;
    Run({MakeDamaged(In("x.pdf")), In("missing.pdf")}, Options(kBatchCombine, "combin"), report);
    EXPECT_EQ(report.Outcome(2), QStringList({"failed", "failed"}));
    EXPECT_TRUE(Tree(Out()).isEmpty());
}

TEST_F(BatchTest, CombineBesideTheFirstSourceNeverTakesASourceName)
{
    // "a_Combine.pdf" is itself one of the sources: the output takes the next name.
    const QString a = MakePdf(In("a.pdf"), 1);
    const QString taken = MakePdf(In("a_Combine.pdf"), 2);
    const QByteArray before = Bytes(taken);
    BatchOptions o = Options(kBatchCombine, "combin");
    o.sameFolder = true;
    RecordingReport report;
    Run({a, taken}, o, report);
    EXPECT_EQ(report.result, In("a_Combine1.pdf"));
    EXPECT_EQ(Bytes(taken), before);
    EXPECT_EQ(Pages(In("a_Combine1.pdf")), 3);
}

TEST_F(BatchTest, SplitByPagesGoesIntoAFreshFolder)
{
    const QString report = MakePdf(In("report.pdf"), 5);
    QDir(Out()).mkpath("report"); // an earlier run's folder stays untouched
    BatchOptions o = Options(kBatchSplit, "split");
    o.splitValue = 2;
    RecordingReport r;
    Run({report}, o, r);
    EXPECT_EQ(r.Outcome(1), QStringList({"done"}));
    EXPECT_EQ(Tree(Out()),
              QStringList({"report1/Part 1_report.pdf", "report1/Part 2_report.pdf", "report1/Part 3_report.pdf"}));
    EXPECT_EQ(Pages(Out("report1/Part 1_report.pdf")), 2);
    EXPECT_EQ(Pages(Out("report1/Part 2_report.pdf")), 2);
    EXPECT_EQ(Pages(Out("report1/Part 3_report.pdf")), 1);
    EXPECT_TRUE(PageText(Out("report1/Part 3_report.pdf")).contains("Page 5"));
}

TEST_F(BatchTest, SplitFailsAFileWhenNoFolderNameIsFree)
{
    const QString report = MakePdf(In("report.pdf"), 3);
    QDir(Out()).mkpath("report");
    for (int n = 1; n <= 1000; ++n)
        QDir(Out()).mkpath(QStringLiteral("report%1").arg(n));
    BatchOptions o = Options(kBatchSplit, "split");
    o.splitValue = 1;
    RecordingReport r;
    Run({report, MakePdf(In("other.pdf"), 2)}, o, r);
    EXPECT_EQ(r.Outcome(2), QStringList({"failed", "done"}));
    EXPECT_TRUE(QDir(Out("report1000")).isEmpty()) << "nothing written into an existing folder";
}

TEST_F(BatchTest, SplitNumberIsCheckedBeforeAnythingRuns)
{
    BatchOptions o = Options(kBatchSplit, "split");
    const struct {
        const char* text;
        int mode;
        unsigned problem;
        int value;
    } cases[] = {{"", 0, IDS_BATCH_MAX_VALUE, 0},
                 {"0", 0, IDS_BATCH_MAX_VALUE, 0},
                 {"-1", 2, IDS_BATCH_MAX_VALUE, 0},
                 {"x", 0, IDS_BATCH_MAX_VALUE, 0},
                 {"999999", 0, 0, 999999},
                 {"2", 2, 0, 2},
                 {"", 1, 0, 0} /* bookmarks ignore the number */};
    for (const auto& c : cases) {
        o.splitMode = c.mode;
        int value = 0;
        EXPECT_EQ(BatchStartProblem(o, c.text, &value), c.problem) << c.text << " mode " << c.mode;
        EXPECT_EQ(value, c.value) << c.text;
    }
    o.folder = m_dir.filePath("no-such-folder");
    EXPECT_EQ(BatchStartProblem(o, "2", nullptr), unsigned(IDS_BATCH_FOLDER_MISSING));
    o.folder.clear();
    EXPECT_EQ(BatchStartProblem(o, "2", nullptr), unsigned(IDS_BATCH_FOLDER_MISSING));
    o.sameFolder = true;
    EXPECT_EQ(BatchStartProblem(o, "2", nullptr), 0u);
}

TEST_F(BatchTest, CompressTakesStoredPasswordsAndFreeNames)
{
    const QString plain = MakePdf(In("scan.final.pdf"), 2);
    ASSERT_TRUE(vtest::EncryptPdf(MakePdf(In("src.pdf"), 1), In("locked.pdf"), "u", "o", 256));
    const QString locked = In("locked.pdf");
    const QString noPassword = In("locked2.pdf");
    ASSERT_TRUE(QFile::copy(locked, noPassword));
    MakePdf(Out("scan.final_Compressed.pdf"), 1); // an earlier output
    const QByteArray earlier = Bytes(Out("scan.final_Compressed.pdf"));
    RecordingReport r;
    BatchOptions o = Options(kBatchCompress, "compress");
    o.compressLevel = 7; // outside 0..3: the medium level
    Run({plain, locked, noPassword}, o, r, {{locked, "u"}});
    EXPECT_EQ(r.Outcome(3), QStringList({"done", "done", "failed"}));
    EXPECT_EQ(Bytes(Out("scan.final_Compressed.pdf")), earlier);
    EXPECT_EQ(Pages(Out("scan.final_Compressed1.pdf")), 2);
    EXPECT_TRUE(QpdfChecks(Out("scan.final_Compressed1.pdf")));
    EXPECT_EQ(vtest::RunTool("qpdf", {"--password=u", "--show-npages", Out("locked_Compressed.pdf")}).out.trimmed(),
              "1");
    EXPECT_FALSE(QFile::exists(Out("locked2_Compressed.pdf")));
}

TEST_F(BatchTest, PageImagesGoIntoAFolderPerFile)
{
    const QString r = MakePdf(In("r.pdf"), 3);
    BatchOptions o = Options(kBatchConvert, "pdf-to-jpg");
    RecordingReport report;
    Run({r, MakeDamaged(In("bad.pdf"))}, o, report);
    EXPECT_EQ(report.Outcome(2), QStringList({"done", "failed"}));
    EXPECT_EQ(Tree(Out()), QStringList({"r/Page1_r.jpg", "r/Page2_r.jpg", "r/Page3_r.jpg"}));
    QImage page(Out("r/Page1_r.jpg"));
    EXPECT_EQ(page.size(), QSize(816, 1056)) << "96 pixels per inch";

    o.operation = "pdf-to-png";
    RecordingReport again;
    Run({r}, o, again);
    EXPECT_TRUE(QFile::exists(Out("r1/Page3_r.png"))) << "the earlier images stay";
}

class BatchDesignTest : public BatchTest {
protected:
    void SetUp() override
    {
        BatchTest::SetUp();
        m_editor = Open(MakePdf(m_dir.filePath("editor.pdf"), 1));
        ASSERT_TRUE(m_editor);
        m_designer = m_editor->GetPageDesigner();
        m_designer->SetSource(kDesignWatermark, kDesignSourceText, "BATCHMARK", QString(), QByteArray(), 0);
        m_designer->SetFont(kDesignWatermark, "Helvetica", 30, 0, 0);
    }
    BatchOptions DesignOptions(int action)
    {
        BatchOptions o = Options(kBatchWatermark, action == 2 ? "remove-wm" : "add-wm");
        o.designer = m_designer;
        o.designAction = action;
        return o;
    }
    DocPtr m_editor;
    IPdfEnginePageDesigner* m_designer = nullptr;
};

TEST_F(BatchDesignTest, AddThenRemoveOverFilesOfTheList)
{
    const QString one = MakePdf(In("one.pdf"), 2);
    const QString two = MakePdf(In("two.pdf"), 1);
    RecordingReport added;
    Run({one, two, MakeDamaged(In("bad.pdf"))}, DesignOptions(0), added);
    EXPECT_EQ(added.Outcome(3), QStringList({"done", "done", "failed"}));
    const QStringList pages = PageText(Out("one.pdf")).split(QChar('\f'));
    ASSERT_GE(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains("BATCHMARK") && pages[1].contains("BATCHMARK"));
    EXPECT_TRUE(QpdfChecks(Out("two.pdf")));
    EXPECT_FALSE(PageText(one).contains("BATCHMARK")) << "the source is untouched";

    // Removing in place: the source itself changes, through a checked file.
    BatchOptions remove = DesignOptions(2);
    remove.sameFolder = true;
    const QString stamped = In("stamped.pdf");
    ASSERT_TRUE(QFile::copy(Out("one.pdf"), stamped));
    RecordingReport removed;
    Run({stamped}, remove, removed);
    EXPECT_EQ(removed.Outcome(1), QStringList({"done"}));
    EXPECT_FALSE(PageText(stamped).contains("BATCHMARK"));
    EXPECT_EQ(Pages(stamped), 2);
    EXPECT_EQ(removed.folders, QStringList({m_dir.filePath("in")}));
}

// A file whose pages end inside a token (a string, an array, a hex string left open) gets its
// watermark on every page, not a "done" over pages that do not show it.
TEST_F(BatchDesignTest, AWatermarkIsDrawnOnPagesEndingInsideAToken)
{
    const QString broken = In("open-tokens.pdf");
    ASSERT_TRUE(QFile::copy(vtest::Fixture("driver/open-tokens.pdf"), broken));
    RecordingReport added;
    Run({broken}, DesignOptions(0), added);
    EXPECT_EQ(added.Outcome(1), QStringList({"done"}));
    const QStringList pages = PageText(Out("open-tokens.pdf")).split(QChar('\f'));
    ASSERT_GE(pages.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(pages[i].contains("BATCHMARK")) << i;
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Page %1").arg(i + 1))) << i;
    }
}

// Combined files get the mode a new file of the user gets; a page-design output, a copy of one
// file, gets that file's mode within the umask (an owner-only source, an owner-only copy); a file
// changed in place keeps its own; never the temporary file's owner-only mode.
TEST_F(BatchDesignTest, OutputsGetTheModeOfTheUsersNewFiles)
{
    const QString a = MakePdf(In("a.pdf"), 1);
    const QString b = MakePdf(In("b.pdf"), 2);
    const QString secret = MakePdf(In("secret.pdf"), 1);
    ASSERT_TRUE(QFile::setPermissions(a, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                             QFileDevice::WriteGroup | QFileDevice::ReadOther));
    ASSERT_TRUE(QFile::setPermissions(secret, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    // a.pdf is 0664, so within each umask its copy has a new file's mode; secret.pdf stays owner-only.
    const struct {
        mode_t umask;
        int mode;
    } cases[] = {{022, 0644}, {027, 0640}, {002, 0664}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.umask);
        QDir(Out()).removeRecursively();
        QDir().mkpath(Out());
        const mode_t old = ::umask(c.umask);
        RecordingReport combined, designed;
        Run({a, b}, Options(kBatchCombine, "combin"), combined);
        Run({a, secret}, DesignOptions(0), designed);
        ::umask(old);
        ASSERT_EQ(combined.Outcome(2), QStringList({"done", "done"}));
        ASSERT_EQ(designed.Outcome(2), QStringList({"done", "done"}));
        EXPECT_EQ(vtest::FileMode(combined.result), c.mode);
        EXPECT_EQ(vtest::FileMode(Out("a.pdf")), c.mode);
        EXPECT_EQ(vtest::FileMode(Out("secret.pdf")), 0600);
    }
    // Changed in place: the source keeps its mode.
    const QString own = MakePdf(In("own.pdf"), 1);
    ASSERT_TRUE(QFile::setPermissions(own, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    BatchOptions inPlace = DesignOptions(0);
    inPlace.sameFolder = true;
    RecordingReport r;
    Run({own}, inPlace, r);
    ASSERT_EQ(r.Outcome(1), QStringList({"done"}));
    EXPECT_EQ(vtest::FileMode(own), 0640);
}

TEST_F(BatchDesignTest, ForcedWriteFailureInPlaceLeavesTheSource)
{
    const QString source = MakePdf(In("keep.pdf"), 2);
    const QByteArray before = Bytes(source);
    BatchOptions o = DesignOptions(0);
    o.sameFolder = true;
    // The new file comes out cut short, as on a full disk.
    o.designWritten = [](const QString& temp) { QFile::resize(temp, 100); };
    RecordingReport r;
    Run({source}, o, r);
    EXPECT_EQ(r.Outcome(1), QStringList({"failed"}));
    EXPECT_EQ(Bytes(source), before);
    EXPECT_EQ(Tree(m_dir.filePath("in")), QStringList({"keep.pdf"})) << "no temporary file left";
}

TEST_F(BatchDesignTest, ProtectedFileIsAskedForItsPasswordWhenNoneIsStored)
{
    ASSERT_TRUE(vtest::EncryptPdf(MakePdf(In("plain.pdf"), 1), In("locked.pdf"), "pw", "owner", 256));
    RecordingReport r;
    r.answers = {"wrong", "pw"};
    Run({In("locked.pdf")}, DesignOptions(0), r);
    EXPECT_EQ(r.asked, 2);
    EXPECT_EQ(r.Outcome(1), QStringList({"done"})) << r.reasons[0].toStdString();
    EXPECT_TRUE(vtest::RunTool("mutool", {"draw", "-q", "-p", "pw", "-F", "txt", "-o", "-", Out("locked.pdf")})
                    .out.contains("BATCHMARK"));

    RecordingReport refused;
    Run({In("locked.pdf")}, DesignOptions(0), refused);
    EXPECT_EQ(refused.Outcome(1), QStringList({"failed"}));
}

// A batch of files some of which forbid changes, stamped in place ("Same as origin folder"): a file
// whose owner forbids changes is left as it was with the reason (an owner without an open password
// as well as one behind a user password), unless its permission password is listed with it.
TEST_F(BatchDesignTest, FilesWhoseOwnerForbidsChangesAreLeftAsTheyWere)
{
    const QString plain = MakePdf(In("plain.pdf"), 1);
    const QString ownerOnly = In("owner-only.pdf"), userToo = In("user-too.pdf"), listed = In("listed.pdf");
    const QStringList noChanges = {"--modify=none", "--extract=n", "--print=none"};
    ASSERT_TRUE(vtest::EncryptPdf(MakePdf(In("a.pdf"), 1), ownerOnly, "", "own", 256, noChanges));
    ASSERT_TRUE(
        vtest::EncryptPdf(MakePdf(In("b.pdf"), 1), userToo, "usr", "own", 128, noChanges + QStringList{"--use-aes=y"}));
    ASSERT_TRUE(vtest::EncryptPdf(MakePdf(In("c.pdf"), 1), listed, "", "own", 256, noChanges));
    const QByteArray ownerOnlyBytes = Bytes(ownerOnly), userTooBytes = Bytes(userToo);
    BatchOptions o = DesignOptions(0);
    o.sameFolder = true;
    RecordingReport r;
    Run({ownerOnly, plain, userToo, listed}, o, r, {{userToo, "usr"}, {listed, "own"}});
    EXPECT_EQ(r.Outcome(4), QStringList({"failed", "done", "failed", "done"}));
    EXPECT_EQ(r.reasons[0], LoadLangString(IDS_OWNER_FORBIDS_CHANGE));
    EXPECT_EQ(r.reasons[2], LoadLangString(IDS_OWNER_FORBIDS_CHANGE));
    EXPECT_EQ(Bytes(ownerOnly), ownerOnlyBytes);
    EXPECT_EQ(Bytes(userToo), userTooBytes);
    EXPECT_TRUE(PageText(plain).contains("BATCHMARK"));
    // Stamped with its owner's consent, the file keeps its protection.
    EXPECT_TRUE(vtest::QpdfEncryptionShown(listed, "own").contains("modify anything: not allowed"))
        << vtest::QpdfEncryptionShown(listed, "own").toStdString();
    EXPECT_TRUE(vtest::RunTool("pdftotext", {"-opw", "own", listed, "-"}).out.contains("BATCHMARK"));
    // Into a chosen folder as well: nothing is written for the refused files.
    RecordingReport elsewhere;
    Run({ownerOnly, userToo}, DesignOptions(0), elsewhere, {{userToo, "usr"}});
    EXPECT_EQ(elsewhere.Outcome(2), QStringList({"failed", "failed"}));
    EXPECT_EQ(Tree(Out()), QStringList());
}

// A page of a protected PDF as the watermark: never written into a file protected less (a plain
// file, an owner-only source whose user password is empty included); into a file protected as
// strongly it goes, and stays unreadable without its password.
TEST_F(BatchDesignTest, AProtectedDesignSourceGoesOnlyIntoFilesProtectedAsStrongly)
{
    const QStringList forbid = {"--extract=n", "--print=none"};
    const QString source = In("source.pdf");
    ASSERT_TRUE(vtest::EncryptPdf(MakePdf(In("s.pdf"), 1), source, "", "srcowner", 256, forbid));
    m_designer->SetSource(kDesignWatermark, kDesignSourcePdf, QString(), source, QByteArray(), 0);
    const QString plain = MakePdf(In("plain.pdf"), 1);
    const QString strong = In("strong.pdf");
    ASSERT_TRUE(vtest::EncryptPdf(MakePdf(In("t.pdf"), 1), strong, "tu", "to", 256, forbid));
    RecordingReport r;
    Run({plain, strong}, DesignOptions(0), r, {{strong, "tu"}});
    EXPECT_EQ(r.Outcome(2), QStringList({"failed", "done"})) << r.reasons[1].toStdString();
    EXPECT_EQ(r.reasons[0], LoadLangString(IDS_DESIGN_SOURCE_PROTECTED_MORE));
    EXPECT_FALSE(QFile::exists(Out("plain.pdf")));
    EXPECT_TRUE(vtest::QpdfRequiresPassword(Out("strong.pdf")));
    EXPECT_TRUE(vtest::QpdfEncryptionShown(Out("strong.pdf"), "to").contains("extract for any purpose: not allowed"));
}

// Page images carry the text out of the file: a copy-forbidden file gives none without its
// permission password.
TEST_F(BatchTest, PageImagesOfACopyForbiddenFileNeedItsPermissionPassword)
{
    const QString locked = In("locked.pdf"), listed = In("listed.pdf");
    ASSERT_TRUE(vtest::EncryptPdf(MakePdf(In("p.pdf"), 2), locked, "", "own", 256, {"--extract=n"}));
    ASSERT_TRUE(QFile::copy(locked, listed));
    RecordingReport r;
    Run({locked, listed}, Options(kBatchConvert, "pdf-to-png"), r, {{listed, "own"}});
    EXPECT_EQ(r.Outcome(2), QStringList({"failed", "done"}));
    EXPECT_EQ(r.reasons[0], LoadLangString(IDS_OWNER_FORBIDS_COPY));
    EXPECT_EQ(Tree(Out()), QStringList({"listed/Page1_listed.png", "listed/Page2_listed.png"}));
}

// Cancel as the run reaches the second file, in every mode that works locally: the first file's
// result is whole, the rest are skipped, and nothing half-made is left.
TEST_F(BatchDesignTest, CancelStopsEveryModeBetweenFiles)
{
    const QStringList files{MakePdf(In("f1.pdf"), 3), MakePdf(In("f2.pdf"), 3), MakePdf(In("f3.pdf"), 3)};
    struct Case {
        int mode;
        const char* operation;
        QStringList doneFirst; // what the first file leaves
    };
    const Case cases[] = {
        {kBatchSplit, "split", {"f1/Part 1_f1.pdf", "f1/Part 2_f1.pdf", "f1/Part 3_f1.pdf"}},
        {kBatchCompress, "compress", {"f1_Compressed.pdf"}},
        {kBatchWatermark, "add-wm", {"f1.pdf"}},
        {kBatchConvert, "pdf-to-png", {"f1/Page1_f1.png", "f1/Page2_f1.png", "f1/Page3_f1.png"}},
        {kBatchCombine, "combin", {}},
    };
    m_cancelAt = 1;
    for (const Case& c : cases) {
        QDir(Out()).removeRecursively();
        QDir().mkpath(Out());
        BatchOptions o = Options(c.mode, c.operation);
        o.designer = m_designer;
        o.splitValue = 1;
        RecordingReport r;
        const BatchSummary s = Run(files, o, r);
        EXPECT_TRUE(s.cancelled) << c.operation;
        const QStringList expected = c.mode == kBatchCombine ? QStringList({"skipped", "skipped", "skipped"})
                                                             : QStringList({"done", "skipped", "skipped"});
        EXPECT_EQ(r.Outcome(3), expected) << c.operation;
        EXPECT_EQ(Tree(Out()), c.doneFirst) << c.operation;
    }
}

TEST(BatchTasksTest, TableAndExtensions)
{
    EXPECT_EQ(BatchTaskTable().size(), 33u);
    EXPECT_EQ(BatchTaskCode("pdf-to-word"), 0);
    EXPECT_EQ(BatchTaskCode("compress"), 27);
    EXPECT_EQ(FindBatchTaskRow("split"), 26);
    EXPECT_EQ(BatchTaskCode("Compress"), -1) << "exact, case-sensitive";
    const struct {
        const char* ext;
        const char* op;
    } cases[] = {{"DOCX", "word-to-pdf"},
                 {"xls", "excel-to-pdf"},
                 {"pptx", "ppt-to-pdf"},
                 {"txt", "text-to-pdf"},
                 {"tif", "images-to-pdf"},
                 {"TIFF", "images-to-pdf"},
                 {"jpe", "images-to-pdf"},
                 {"png", "images-to-pdf"},
                 {"ofd", ""},
                 {"pdf", ""},
                 {"diff", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(OperationForExtension(c.ext), QString(c.op)) << c.ext;
    EXPECT_EQ(BatchModeEntries(kBatchCompress).entries.size(), 4u);
    EXPECT_TRUE(BatchModeEntries(0).entries.empty());
}

TEST_F(BatchTest, FreeNamesSkipExistingFilesAndSources)
{
    MakePdf(Out("x.pdf"), 1);
    EXPECT_EQ(FreeOutputPath(Out(), "x", ".pdf"), Out("x1.pdf"));
    EXPECT_EQ(FreeOutputPath(Out(), "y", ".pdf", {Out("y.pdf")}), Out("y1.pdf"));
    EXPECT_EQ(FreeOutputPath(Out(), "new #1 é", ".pdf"), Out("new #1 é.pdf"));
    QDir(Out()).mkpath("d");
    EXPECT_EQ(FreeFolderPath(Out(), "d"), Out("d1"));
}
