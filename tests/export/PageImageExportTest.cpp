// The page-image export engine: files judged by `file`, pixels against `mutool draw -r 96`.
#include "export/PageImageExport.h"

#include "document/OutputNames.h"
#include "engine/PdfEngine.h"
#include "tests/common/FileModeChecks.h"
#include "tests/common/PdfFixtures.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Runs CPageImageExporter without any dialog on PDFs made by mutool and qpdf, and judges it by its
// result and by the files on disk. Most tests go through Export, which sets up a new exporter for
// one run; those that need a password or their own writer fill in the exporter themselves. The
// pictures are compared with mutool's rendering of the same pages. Other tests cover cancelling,
// failed writes, protected sources, file modes, symbolic links, and the rules for names and pixel
// sizes.
class PageImageExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        PDF_LoadSDK();
    }
    void TearDown() override { PDF_UnLoadSDK(); }

    QString Path(const QString& name) const { return m_dir.filePath(name); }

    // `pages` pages of 612 x 792 points with coloured shapes and text, made by mutool.
    QString MakeReport(const QString& name, int pages)
    {
        QStringList args{"create", "-o", Path(name)};
        for (int i = 0; i < pages; ++i) {
            const QString file = Path(QString("%1.p%2.txt").arg(name).arg(i));
            QFile f(file);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            // The first rectangle grows with the page number, 100, 140, then 180 points wide, so
            // pages exported in the wrong order would differ from their references in more than
            // the text.
            QTextStream(&f) << "%%MediaBox 0 0 612 792\n%%Font F1 Helvetica\n"
                            << "0.9 0.2 0.1 rg 50 500 " << 100 + 40 * i << " 200 re f\n"
                            << "0.1 0.4 0.8 rg 300 100 200 300 re f\n"
                            << "0 g BT /F1 36 Tf 60 720 Td (Report page " << i + 1 << ") Tj ET\n";
            args << file;
        }
        EXPECT_EQ(vtest::RunTool("mutool", args).exitCode, 0);
        return Path(name);
    }

    // One export with a fresh exporter, so nothing carries over between runs. Without a stop flag
    // the run cannot be cancelled from outside.
    PageImageExportResult Export(const QString& source, int format, const QString& out,
                                 const std::atomic<int>* stop = nullptr, std::function<void(int, int)> onPage = nullptr)
    {
        CPageImageExporter exporter;
        exporter.m_strFilePath = source;
        exporter.m_strOutputFolder = out;
        exporter.m_nImageFormat = format;
        exporter.onPage = std::move(onPage);
        return exporter.Run(stop);
    }

    QTemporaryDir m_dir;
};

// Mean absolute difference of two pictures' RGB channels; -1 when their sizes differ.
double MeanDifference(const QImage& a, const QImage& b)
{
    // No real difference is below 0, so -1 cannot be mistaken for a good match; the caller has to
    // check for it, as it would pass an upper limit.
    if (a.size() != b.size())
        return -1;
    // The formats decode to different pixel layouts, GIF to a colour table for one. RGB32 gives
    // one QRgb per pixel, which the casts below rely on.
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            sum += std::abs(qRed(p[col]) - qRed(q[col])) + std::abs(qGreen(p[col]) - qGreen(q[col])) +
                   std::abs(qBlue(p[col]) - qBlue(q[col]));
    }
    // Three channels per pixel: pictures that differ by 3 in red alone everywhere give 1.0. Two
    // unreadable pictures have equal empty sizes and give 0/0, which is not a number and fails
    // both of the caller's limits.
    return sum / (3.0 * x.width() * x.height());
}

TEST_F(PageImageExportTest, EveryFormatGivesPagesAt96DpiThatMatchTheReferenceRenderer)
{
    const QString source = MakeReport("report.pdf", 3);
    // The reference pages come out as ref1.png to ref3.png, numbered from 1 like the exported
    // images.
    ASSERT_EQ(vtest::RunTool("mutool", {"draw", "-r", "96", "-o", Path("ref%d.png"), source}).exitCode, 0);
    struct Case {
        int format;
        const char* ext;
        const char* fileSays; // what `file` reports for the kind
        // JPEG loses detail and GIF holds at most 256 colours, so they get more room than the
        // three formats allowed a difference of only 1.
        double tolerance;     // mean difference per channel, 0 .. 255
    } cases[] = {
        {kImageBmp, "bmp", "PC bitmap", 1.0},      {kImageJpeg, "jpg", "JPEG image data", 4.0},
        {kImagePng, "png", "PNG image data", 1.0}, {kImageTiff, "tiff", "TIFF image data", 1.0},
        {kImageGif, "gif", "GIF image data", 8.0},
    };
    // 612 x 792 points at 96 dpi are 612 * 96 / 72 = 816 by 1056 pixels. The second form is for
    // output that names the height before the width.
    const QRegularExpression size(QStringLiteral("816 ?x ?1056|height=1056.*width=816"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ext);
        const QString out = Path(QString("out-%1").arg(c.ext));
        const PageImageExportResult r = Export(source, c.format, out);
        EXPECT_TRUE(r.opened);
        EXPECT_EQ(r.written, 3);
        EXPECT_EQ(r.failed, 0);
        // Hidden files count as well, so exactly three means that no temporary file stayed beside
        // the images.
        EXPECT_EQ(QDir(out + "/report").entryList(QDir::Files | QDir::Hidden).size(), 3);
        for (int page = 1; page <= 3; ++page) {
            const QString file = QString("%1/report/report_Page%2.%3").arg(out).arg(page).arg(c.ext);
            const QString said = vtest::RunTool("file", {"-b", file}).out;
            EXPECT_TRUE(said.startsWith(c.fileSays)) << said.toStdString();
            EXPECT_TRUE(size.match(said).hasMatch()) << said.toStdString();
            const double diff = MeanDifference(QImage(file), QImage(Path(QString("ref%1.png").arg(page))));
            // Catches the -1 for a wrong size, which the upper limit alone would let through.
            EXPECT_GE(diff, 0);
            EXPECT_LE(diff, c.tolerance);
        }
    }
}

TEST_F(PageImageExportTest, CancelAfterTheFirstPageLeavesOnlyCompleteImages)
{
    const QString source = MakeReport("long.pdf", 20);
    // The exporter gets this flag through a pointer to const: it can only read it, and the
    // callback below is what sets it.
    std::atomic<int> stop{0};
    // The index counts from 0, so 1 stands for page 2.
    const PageImageExportResult r = Export(source, kImagePng, Path("out"), &stop, [&](int index, int) {
        if (index == 1)
            stop = 1; // Cancel pressed while page 2 is drawn
    });
    EXPECT_TRUE(r.cancelled);
    // Page 1 is finished by then; page 2 may be finished or dropped, depending on where the run
    // next looks at the flag, so both counts are accepted.
    EXPECT_LE(r.written, 2);
    const QStringList left = QDir(Path("out/long")).entryList(QDir::Files | QDir::Hidden);
    // The result must agree with the disk: a file begun but not counted, or counted but missing,
    // shows up here.
    EXPECT_EQ(left.size(), r.written) << left.join(' ').toStdString();
    for (const QString& name : left)
        EXPECT_FALSE(QImage(Path("out/long/") + name).isNull()) << name.toStdString();
}

TEST_F(PageImageExportTest, FailuresAreCountedAndNothingHalfWrittenStays)
{
    const QString source = MakeReport("report.pdf", 3);
    // A re-export replaces the earlier images; a write that fails (a full disk) leaves the earlier one.
    ASSERT_TRUE(QDir().mkpath(Path("out/report")));
    // Pages 1 and 2 have an earlier file and page 3 has none, so one run covers a replacement, a
    // failed replacement and a new file.
    for (int page : {1, 2}) {
        QFile old(Path(QString("out/report/report_Page%1.png").arg(page)));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("earlier");
    }
    CPageImageExporter exporter;
    exporter.m_strFilePath = source;
    exporter.m_strOutputFolder = Path("out/");
    exporter.m_nImageFormat = kImagePng;
    // Stands in for the disk: page 2 fails with a message, and the other pages go to
    // WritePageImage as usual.
    exporter.writer = [](const QImage& image, const QString& path, int format, mode_t mode, QString* error) {
        if (path.endsWith("_Page2.png")) {
            *error = "No space left on device";
            return false;
        }
        return WritePageImage(image, path, format, mode, error);
    };
    const PageImageExportResult r = exporter.Run(nullptr);
    // A failed page does not end the run: page 3 is still written after page 2 has failed.
    EXPECT_EQ(r.written, 2);
    EXPECT_EQ(r.failed, 1);
    EXPECT_TRUE(r.error.contains("report_Page2.png")) << r.error.toStdString();
    // The output folder was given with a slash at its end; the folder reported back is a clean
    // path.
    EXPECT_EQ(r.folder, QDir::cleanPath(Path("out/report")));
    // The earlier content was plain text, so a file that decodes as a picture has really been
    // replaced.
    EXPECT_FALSE(QImage(Path("out/report/report_Page1.png")).isNull());
    QFile kept(Path("out/report/report_Page2.png"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("earlier"));
    // New pages 1 and 3 and the old page 2; a partly written page 2 would be a fourth file.
    EXPECT_EQ(QDir(Path("out/report")).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

TEST_F(PageImageExportTest, UnreadableSourcesWriteNothing)
{
    QFile damaged(Path("damaged.pdf"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(QByteArray(3000, 'z'));
    damaged.close();
    const QString plain = MakeReport("plain.pdf", 1);
    // qpdf takes the open password first, then the owner password, then the key length in bits.
    ASSERT_EQ(vtest::RunTool("qpdf", {"--encrypt", "pw", "owner", "256", "--", plain, Path("locked.pdf")}).exitCode, 0);
    for (const QString& source : {Path("damaged.pdf"), Path("missing.pdf"), Path("locked.pdf")}) {
        SCOPED_TRACE(source.toStdString());
        const PageImageExportResult r = Export(source, kImagePng, Path("out"));
        EXPECT_FALSE(r.opened);
        EXPECT_FALSE(r.error.isEmpty());
        EXPECT_EQ(r.written, 0);
    }
    // Not one of the three failed runs may even create the output folder.
    EXPECT_FALSE(QFileInfo::exists(Path("out")));
    // With its password the locked file exports.
    CPageImageExporter exporter;
    exporter.m_strFilePath = Path("locked.pdf");
    exporter.m_strPassword = "pw";
    exporter.m_strOutputFolder = Path("out");
    // qpdf was given no restrictions for this file, so the open password is enough; a file that
    // forbids copying needs more, as the next test shows.
    EXPECT_EQ(exporter.Run(nullptr).written, 1);
}

// Pictures of the pages carry their text out of the document: a file whose owner forbids copying
// exports only when its permission password opens it, for every protection a user meets (an owner
// without an open password included), and a refusal writes nothing, not even the folder.
TEST_F(PageImageExportTest, ACopyForbiddenFileExportsOnlyWithItsPermissionPassword)
{
    const QString plain = MakeReport("plain.pdf", 2);
    for (const vtest::ProtectedVariant& v : vtest::ProtectedVariants()) {
        SCOPED_TRACE(v.name);
        const QString locked = Path(QString("%1.pdf").arg(v.name));
        ASSERT_TRUE(vtest::MakeProtectedVariant(plain, locked, v));
        // The same file is tried with the password that merely opens it, which may be empty, and
        // then with the owner's.
        for (const QString& password : {v.Password(), v.owner}) {
            // Each password gets its own folder, otherwise the check that a refusal creates none
            // could be upset by another run.
            const QString out = Path(QString("out-%1-%2").arg(v.name, password));
            CPageImageExporter exporter;
            exporter.m_strFilePath = locked;
            exporter.m_strPassword = password.toUtf8();
            exporter.m_strOutputFolder = out;
            const PageImageExportResult r = exporter.Run(nullptr);
            const bool owner = password == v.owner;
            // The refusal is not a failure to open: opened is true with either password, and only
            // the count and the error text tell that the export was denied.
            EXPECT_TRUE(r.opened);
            EXPECT_EQ(r.written, owner ? 2 : 0) << password.toStdString();
            EXPECT_EQ(r.error.isEmpty(), owner) << r.error.toStdString();
            EXPECT_EQ(QFileInfo::exists(out), owner);
        }
    }
}

// A page image is a copy of the document's page: a new one gets the mode of the document's file
// within the umask (an owner-only file gives owner-only images); one written over keeps its own.
TEST_F(PageImageExportTest, NewImagesTakeTheDocumentsModeWithinTheUmask)
{
    const QString plain = MakeReport("plain.pdf", 2);
    const struct {
        // The document's mode, the umask during the export, and the mode expected of the images:
        // the first with the bits of the second taken away, as in 0644 without 077, which leaves
        // 0600.
        int source;
        mode_t umask;
        int image;
    } cases[] = {{0600, 022, 0600}, {0640, 022, 0640}, {0644, 077, 0600}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("%1 %2").arg(c.source, 0, 8).arg(c.umask, 0, 8).toStdString());
        // An image written over keeps its mode, so files from the previous case would hide what a
        // new image gets.
        QDir(Path("out")).removeRecursively();
        ASSERT_EQ(::chmod(QFile::encodeName(plain).constData(), mode_t(c.source)), 0);
        PageImageExportResult r;
        {
            // The umask belongs to the whole process, so it is changed only around the export.
            const vtest::ScopedUmask mask(c.umask);
            r = Export(plain, kImagePng, Path("out"));
        }
        ASSERT_EQ(r.written, 2) << r.error.toStdString();
        EXPECT_EQ(vtest::FileMode(Path("out/plain/plain_Page1.png")), c.image);
        EXPECT_EQ(vtest::FileMode(Path("out/plain/plain_Page2.png")), c.image);
    }
    // The document is at 0644 since the last case. An image set to 0640 by hand must stay so when
    // it is exported again, rather than take the document's mode.
    ASSERT_EQ(::chmod(QFile::encodeName(Path("out/plain/plain_Page1.png")).constData(), 0640), 0);
    ASSERT_EQ(Export(plain, kImagePng, Path("out")).written, 2);
    EXPECT_EQ(vtest::FileMode(Path("out/plain/plain_Page1.png")), 0640);
}

// An image is never written through a symbolic link that leads out of the export folder or to
// nothing: a file of the user's elsewhere stays as it was, nothing is made where a dangling link
// points, and the other pages are written; a link chain that comes back into the folder is written
// through. The folder named after the document, planted as a link out, is refused whole.
TEST_F(PageImageExportTest, ImagesNeverGoThroughALinkOutOfTheFolder)
{
    const QString plain = MakeReport("plain.pdf", 2);
    const QString mine = Path("mine.txt");
    QFile f(mine);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("the user's own file");
    f.close();
    const QString folder = Path("out/plain"), first = Path("out/plain/plain_Page1.png");
    enum Kind { ToUsersFile, Dangling, BackInside };
    const struct {
        // What page 1's file name is before the export, and whether page 1 can then be written.
        // Page 2 has nothing in its way and is written in every case.
        Kind kind;
        bool written;
    } cases[] = {{ToUsersFile, false}, {Dangling, false}, {BackInside, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.kind));
        QDir(Path("out")).removeRecursively();
        // This link lies beside the out folder, so removing that folder does not remove it.
        QFile::remove(Path("hop"));
        ASSERT_TRUE(QDir().mkpath(folder));
        if (c.kind == ToUsersFile) {
            ASSERT_TRUE(QFile::link(mine, first));
        }
        if (c.kind == Dangling) {
            ASSERT_TRUE(QFile::link(Path("nowhere.png"), first));
        }
        if (c.kind == BackInside) {
            // The end of the chain has to exist, or this would be a second dangling link.
            QFile(folder + "/inside.png").open(QIODevice::WriteOnly);
            ASSERT_TRUE(QFile::link(folder + "/inside.png", Path("hop")));
            // Page 1 leads to hop, outside the folder, and hop leads to inside.png, back within
            // it. What counts is where the chain ends, not what it passes on the way.
            ASSERT_TRUE(QFile::link(Path("hop"), first));
        }
        const PageImageExportResult r = Export(plain, kImagePng, Path("out"));
        // Only page 1 is refused, so the run still writes page 2 and counts one failure.
        EXPECT_EQ(r.written, c.written ? 2 : 1);
        EXPECT_EQ(r.failed, c.written ? 0 : 1);
        EXPECT_FALSE(QFileInfo::exists(Path("nowhere.png")));
        QFile again(mine);
        ASSERT_TRUE(again.open(QIODevice::ReadOnly));
        EXPECT_EQ(again.readAll(), "the user's own file");
        EXPECT_FALSE(QImage(Path("out/plain/plain_Page2.png")).isNull());
        if (c.written) {
            // Reading by the link's name follows the chain, so this shows that inside.png, created
            // empty, now holds a picture.
            EXPECT_FALSE(QImage(first).isNull());
        }
    }
    QDir(Path("out")).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(Path("out")));
    ASSERT_TRUE(QDir().mkpath(Path("users-folder")));
    // Here the link is the document's own subfolder, so every page would land in the other folder;
    // no page may be written.
    ASSERT_TRUE(QFile::link(Path("users-folder"), folder));
    const PageImageExportResult r = Export(plain, kImagePng, Path("out"));
    EXPECT_EQ(r.written, 0);
    EXPECT_TRUE(QDir(Path("users-folder")).isEmpty());
}

TEST_F(PageImageExportTest, NamesAndSizes)
{
    // The last extension goes and so do leading dots, unlike in the compress names, which keep
    // them. "..pdf" has only a dot before its extension, so nothing is left and the name falls
    // back to "Document".
    const std::pair<const char*, const char*> names[] = {
        {"/d/report.pdf", "report"},
        {"/d/scan.final.pdf", "scan.final"},
        {"/d/noext", "noext"},
        {"/d/.hidden.pdf", "hidden"},
        {"/d/.pdf", "pdf"},
        {"/d/..pdf", "Document"},
        {"/d/Bericht Ü 1.pdf", "Bericht Ü 1"},
    };
    for (const auto& [path, base] : names)
        EXPECT_EQ(PageImageBaseName(QString::fromUtf8(path)), QString::fromUtf8(base)) << path;

    // Starts as true so that the first call has to set it to false itself.
    bool reduced = true;
    EXPECT_EQ(PageImagePixelSize(612, 792, &reduced), QSize(816, 1056));
    EXPECT_FALSE(reduced);
    // 14400 * 96 / 72 = 19200, and 100 * 96 / 72 = 133.3 becomes 133. A very long side alone is no
    // reason to reduce: this picture has only about 2.5 million pixels.
    EXPECT_EQ(PageImagePixelSize(14400, 100, &reduced), QSize(19200, 133));
    EXPECT_FALSE(reduced);
    // At 96 dpi this would be 19200 x 19200, over 368 million pixels, so the size is brought down
    // to the limit.
    const QSize huge = PageImagePixelSize(14400, 14400, &reduced);
    EXPECT_TRUE(reduced);
    EXPECT_LE((long long)huge.width() * huge.height(), kPdfMaxBitmapPixels);
    // Keeps the reduction from going much further than needed, while the next check holds the
    // page's shape: a square stays square.
    EXPECT_GT(huge.width(), 8000);
    EXPECT_EQ(huge.width(), huge.height());
}

} // namespace
