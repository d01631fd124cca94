// The compressor judged by outside tools: qpdf, pdftotext, pdfimages and mutool.
#include "engine/PdfCompressor.h"
#include "engine/mupdf/MuCompressCheck.h"
#include "tests/common/FileModeChecks.h"
#include "tests/common/PdfFixtures.h"
#include "tests/common/RealCorpus.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/engine/ViewerTestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTextStream>
#include <atomic>

#include <sys/stat.h>

namespace {

using etest::EngineTest;

// A photo-like picture (gradients, shapes, grain) that a flate stream stores poorly.
QImage ScanLikeImage(int w, int h, bool grey)
{
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor(240, 230, 200));
    g.setColorAt(1, QColor(90, 120, 160));
    p.fillRect(img.rect(), g);
    p.setPen(QPen(Qt::black, w / 300.0));
    for (int i = 0; i < 40; ++i)
        p.drawLine(w / 10, h / 10 + i * h / 50, w * 9 / 10, h / 10 + i * h / 50);
    p.setBrush(QColor(200, 60, 40));
    p.drawEllipse(QRect(w / 3, h / 3, w / 4, h / 5));
    p.end();
    QRandomGenerator rng(7);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int n = int(rng.bounded(17)) - 8;
            row[x] = qRgb(std::clamp(qRed(row[x]) + n, 0, 255), std::clamp(qGreen(row[x]) + n, 0, 255),
                          std::clamp(qBlue(row[x]) + n, 0, 255));
        }
    }
    return grey ? img.convertToFormat(QImage::Format_Grayscale8) : img.convertToFormat(QImage::Format_RGB888);
}

int ToolExit(const QString& tool, const QStringList& args) { return vtest::RunTool(tool, args).exitCode; }

qint64 SizeOf(const QString& path) { return QFileInfo(path).size(); }

// Highest x-ppi or y-ppi that `pdfimages -list` reports, and the number of images.
std::pair<int, int> MaxImageDpi(const QString& path)
{
    int maxDpi = 0, count = 0;
    for (const vtest::ListedImage& image : vtest::ListedImages(path)) {
        ++count;
        maxDpi = std::max({maxDpi, image.xPpi, image.yPpi});
    }
    return {maxDpi, count};
}

// Every page of `out` draws as the same page of `in` (mutool draw at a low resolution, a few
// pixels may differ where images were stored again) and has the same text (pdftotext).
void ExpectSamePages(const QString& dir, const QString& in, const QString& out, const QString& password = {})
{
    auto draw = [&](const QString& pdf, const QString& tag) {
        const QString folder = QDir(dir).filePath("render-" + tag);
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        QStringList args{"draw", "-r", "36", "-o", folder + "/p%04d.png"};
        if (!password.isEmpty())
            args << "-p" << password;
        const auto r = vtest::RunTool("mutool", args << pdf);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        QStringList pages;
        for (const QString& name : QDir(folder).entryList({"*.png"}, QDir::Files, QDir::Name))
            pages << QDir(folder).filePath(name);
        return pages;
    };
    const QStringList a = draw(in, "in"), b = draw(out, "out");
    ASSERT_EQ(a.size(), b.size());
    ASSERT_FALSE(a.isEmpty());
    for (int i = 0; i < a.size(); ++i) {
        const vtest::viewer::ImageDiff d = vtest::viewer::CompareImages(QImage(a[i]), QImage(b[i]), 64);
        EXPECT_LT(d.overTolerance, 0.01) << "page " << i + 1 << " of " << out.toStdString();
    }
    auto texts = [&](const QString& pdf) {
        QStringList args;
        if (!password.isEmpty())
            args << "-upw" << password;
        const auto r = vtest::RunTool("pdftotext", args << pdf << "-");
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return r.out.split('\f');
    };
    EXPECT_EQ(texts(in), texts(out));
}

struct CompressRun {
    int status = 0;
    QString error;
    std::vector<int> percents;
};

int Record(void* context, int percent)
{
    static_cast<CompressRun*>(context)->percents.push_back(percent);
    return 0;
}

CompressRun Compress(const QString& in, const QString& out, int level, const QByteArray& password = {},
                     VPDCMPSDK_ProgressFn fn = Record, void* context = nullptr)
{
    CompressRun run;
    VPDCMPSDK_InitEnv();
    const bool needs = VPDCMPSDK_NeedDocPassword(in) == 1;
    VPDCMPSDK_Document doc = VPDCMPSDK_OpenDocument(in, needs ? password.constData() : nullptr);
    if (doc) {
        run.status = VPDCMPSDK_DoOptimze(doc, QStringLiteral("vorelopt.dat"), out, level, fn, context ? context : &run);
        run.error = VPDCMPSDK_GetLastError(doc);
        VPDCMPSDK_CloseDocument(doc);
    }
    VPDCMPSDK_FreeEnv();
    return run;
}

class CompressorTest : public EngineTest {
protected:
    // One page of `pt` points showing a picture of `px` pixels over the whole page, plus a text line.
    QString MakeScanPdf(const QString& name, QSize pt, QSize px, bool grey = false, int pages = 1)
    {
        const QString png = Path(name + ".png");
        EXPECT_TRUE(ScanLikeImage(px.width(), px.height(), grey).save(png));
        QStringList contents;
        for (int i = 0; i < pages; ++i)
            contents << QStringLiteral("q %1 0 0 %2 0 0 cm /Im0 Do Q BT /F1 18 Tf 20 20 Td (Scanned page %3) Tj ET")
                            .arg(pt.width())
                            .arg(pt.height())
                            .arg(i + 1);
        return MakePdfFromContents(name, contents, pt.width(), pt.height(),
                                   QStringLiteral("%%Font F1 Helvetica\n%%Image Im0 ") + png + "\n");
    }
    QString MakeTextPdf(const QString& name, int pages)
    {
        QStringList contents;
        for (int i = 0; i < pages; ++i)
            contents << QStringLiteral("BT /F1 14 Tf 40 700 Td (Text page %1 with an embedded font.) Tj ET").arg(i + 1);
        return MakePdfFromContents(name, contents, 612, 792,
                                   "%%Font F1 /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf\n");
    }
    QStringList TempLeftovers() const
    {
        return QDir(Path(".")).entryList({".vorelpdf-compress-*"}, QDir::Files | QDir::Hidden);
    }
};

TEST_F(CompressorTest, MaximumLevelBeatsTheReferenceToolsOnAScanAndKeepsText)
{
    const QString src = MakeScanPdf("scan.pdf", {306, 396}, {1275, 1650}); // 300 dpi
    const QString out = Path("scan_Compressed.pdf");
    const CompressRun run = Compress(src, out, 3);
    ASSERT_EQ(run.status, kCompressSmaller) << run.error.toStdString();

    ASSERT_EQ(ToolExit("qpdf", {"--object-streams=generate", "--recompress-flate", src, Path("ref-qpdf.pdf")}), 0);
    ASSERT_EQ(ToolExit("mutool", {"clean", "-gggz", src, Path("ref-mutool.pdf")}), 0);
    EXPECT_LT(SizeOf(out), SizeOf(Path("ref-qpdf.pdf")));
    EXPECT_LT(SizeOf(out), SizeOf(Path("ref-mutool.pdf")));

    EXPECT_EQ(ToolExit("qpdf", {"--check", out}), 0);
    EXPECT_EQ(vtest::RunTool("qpdf", {"--show-npages", out}).out, vtest::RunTool("qpdf", {"--show-npages", src}).out);
    EXPECT_EQ(PageTexts(out), PageTexts(src));
    const auto [dpi, count] = MaxImageDpi(out);
    EXPECT_EQ(count, 1);
    EXPECT_GT(dpi, 80);
    EXPECT_LE(dpi, 96);
    // Progress only moves forward and ends at 100.
    ASSERT_FALSE(run.percents.empty());
    EXPECT_TRUE(std::is_sorted(run.percents.begin(), run.percents.end()));
    EXPECT_EQ(run.percents.back(), 100);
    EXPECT_TRUE(TempLeftovers().isEmpty());
}

TEST_F(CompressorTest, LosslessLevelKeepsEveryPixel)
{
    const QString src = MakeScanPdf("scan.pdf", {306, 396}, {640, 800});
    const QString out = Path("lossless.pdf");
    const CompressRun run = Compress(src, out, 0);
    ASSERT_GT(run.status, 0) << run.error.toStdString();
    QDir().mkpath(Path("a"));
    QDir().mkpath(Path("b"));
    ASSERT_EQ(ToolExit("pdfimages", {"-png", src, Path("a/i")}), 0);
    ASSERT_EQ(ToolExit("pdfimages", {"-png", out, Path("b/i")}), 0);
    const QImage a(Path("a/i-000.png")), b(Path("b/i-000.png"));
    ASSERT_FALSE(a.isNull());
    EXPECT_EQ(a.convertToFormat(QImage::Format_RGB32), b.convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(ToolExit("qpdf", {"--check", out}), 0);
}

// Whatever goes in, what comes out is never larger and always valid; a source that cannot be
// made smaller comes out as an exact copy.
TEST_F(CompressorTest, OutputIsNeverLargerThanItsSource)
{
    QStringList inputs{MakeScanPdf("scan.pdf", {306, 396}, {900, 1100}), MakeTextPdf("text.pdf", 12),
                       MakeScanPdf("grey.pdf", {200, 200}, {300, 300}, true, 3)};
    ASSERT_EQ(ToolExit("qpdf", {"--object-streams=generate", "--recompress-flate", inputs[1], Path("by-qpdf.pdf")}), 0);
    ASSERT_EQ(ToolExit("mutool", {"clean", "-gggz", inputs[0], Path("by-mutool.pdf")}), 0);
    inputs << Path("by-qpdf.pdf") << Path("by-mutool.pdf");
    int n = 0;
    for (const QString& in : inputs)
        for (int level : {0, 3}) {
            SCOPED_TRACE(QString("%1 level %2").arg(QFileInfo(in).fileName()).arg(level).toStdString());
            const QString out = Path(QString("out%1.pdf").arg(n++));
            const CompressRun run = Compress(in, out, level);
            ASSERT_GT(run.status, 0) << run.error.toStdString();
            EXPECT_LE(SizeOf(out), SizeOf(in));
            EXPECT_EQ(ToolExit("qpdf", {"--check", out}), 0);
            EXPECT_EQ(PageTexts(out), PageTexts(in));
            if (run.status == kCompressAlreadyCompact) {
                QFile a(in), b(out);
                ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
                EXPECT_EQ(a.readAll(), b.readAll());
            }
        }
    // A second run over the engine's own best output finds nothing left to gain.
    const CompressRun again = Compress(Path("out4.pdf"), Path("again.pdf"), 0);
    EXPECT_GT(again.status, 0);
    EXPECT_LE(SizeOf(Path("again.pdf")), SizeOf(Path("out4.pdf")));
    EXPECT_TRUE(TempLeftovers().isEmpty());
}

TEST_F(CompressorTest, EncryptedSourceKeepsItsEncryptionAndPasswords)
{
    const QString plain = MakeScanPdf("scan.pdf", {306, 396}, {900, 1100});
    const QString src = Path("locked.pdf");
    ASSERT_TRUE(vtest::EncryptPdf(plain, src, "user-pw", "owner-pw", 256));
    VPDCMPSDK_InitEnv();
    EXPECT_EQ(VPDCMPSDK_NeedDocPassword(src), 1);
    EXPECT_EQ(VPDCMPSDK_NeedDocPassword(plain), 0);
    EXPECT_EQ(VPDCMPSDK_OpenDocument(src, "wrong"), nullptr);
    EXPECT_EQ(VPDCMPSDK_OpenDocument(src, nullptr), nullptr);
    VPDCMPSDK_FreeEnv();

    const QString out = Path("locked_Compressed.pdf");
    const CompressRun run = Compress(src, out, 3, "user-pw");
    ASSERT_EQ(run.status, kCompressSmaller) << run.error.toStdString();
    EXPECT_LT(SizeOf(out), SizeOf(src));
    EXPECT_NE(ToolExit("qpdf", {"--requires-password", out}), 3); // 0: a password is needed
    const auto shown = vtest::RunTool("qpdf", {"--show-encryption", "--password=user-pw", out});
    EXPECT_TRUE(shown.out.contains("R = 6")) << shown.out.toStdString();
    EXPECT_EQ(ToolExit("qpdf", {"--check", "--password=owner-pw", out}), 0);
    EXPECT_EQ(PageTexts(out, "user-pw"), PageTexts(src, "user-pw"));
}

// The compressed copy gets its source's mode within the umask, as cp gives a copy (an owner-only
// file gives an owner-only copy), whether it came out smaller or as the source's own bytes; a copy
// written over an existing file keeps that file's mode.
TEST_F(CompressorTest, ANewCopyTakesItsSourcesModeWithinTheUmask)
{
    const QString scan = MakeScanPdf("scan.pdf", {306, 396}, {900, 1100});
    const QString text = MakeTextPdf("text.pdf", 2);
    ASSERT_EQ(ToolExit("qpdf", {"--object-streams=generate", "--recompress-flate", text, Path("compact.pdf")}), 0);
    const struct {
        int source;
        mode_t umask;
        int copy;
    } cases[] = {{0600, 022, 0600}, {0640, 022, 0640}, {0644, 027, 0640}};
    int n = 0;
    for (const QString& in : {scan, Path("compact.pdf")})
        for (const auto& c : cases) {
            SCOPED_TRACE(
                QString("%1 %2 %3").arg(QFileInfo(in).fileName()).arg(c.source, 0, 8).arg(c.umask, 0, 8).toStdString());
            ASSERT_EQ(::chmod(QFile::encodeName(in).constData(), mode_t(c.source)), 0);
            const QString out = Path(QString("mode%1.pdf").arg(n++));
            CompressRun run;
            {
                const vtest::ScopedUmask mask(c.umask);
                run = Compress(in, out, 3);
            }
            ASSERT_GT(run.status, 0) << run.error.toStdString();
            EXPECT_EQ(vtest::FileMode(out), c.copy);
        }
    const QString kept = Path("kept.pdf");
    ASSERT_TRUE(QFile::copy(text, kept));
    ASSERT_EQ(::chmod(QFile::encodeName(kept).constData(), 0604), 0);
    ASSERT_GT(Compress(scan, kept, 3).status, 0);
    EXPECT_EQ(vtest::FileMode(kept), 0604);
}

TEST_F(CompressorTest, BadInputIsRefusedAndWritesNothing)
{
    AllowMessages();
    const QString good = MakeTextPdf("good.pdf", 2);
    QFile damaged(Path("damaged.pdf"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(QByteArray(4000, 'x'));
    damaged.close();

    VPDCMPSDK_InitEnv();
    EXPECT_EQ(VPDCMPSDK_OpenDocument(Path("damaged.pdf"), nullptr), nullptr);
    EXPECT_EQ(VPDCMPSDK_OpenDocument(Path("missing.pdf"), nullptr), nullptr);
    EXPECT_EQ(VPDCMPSDK_DoOptimze(nullptr, {}, Path("x.pdf"), 3, nullptr, nullptr), kCompressBadArguments);
    VPDCMPSDK_Document doc = VPDCMPSDK_OpenDocument(good, nullptr);
    ASSERT_NE(doc, nullptr);
    struct Case {
        QString out;
        int level;
        int status;
    } cases[] = {
        {good, 3, kCompressBadArguments},                    // never over its own source
        {Path("sub/../good.pdf"), 0, kCompressBadArguments}, // nor under another spelling of it
        {Path("ok.pdf"), 4, kCompressBadArguments},          // no such level
        {Path("gone/out.pdf"), 0, kCompressWriteFailed},     // a vanished folder
        {good + "/out.pdf", 0, kCompressWriteFailed},        // a file where the folder should be
    };
    QDir().mkpath(Path("sub"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out.toStdString());
        EXPECT_EQ(VPDCMPSDK_DoOptimze(doc, {}, c.out, c.level, nullptr, nullptr), c.status);
        EXPECT_FALSE(VPDCMPSDK_GetLastError(doc).isEmpty());
        EXPECT_FALSE(QFileInfo::exists(Path("ok.pdf")));
    }
    EXPECT_EQ(PageTexts(good).size(), 2); // the source is untouched
    VPDCMPSDK_CloseDocument(doc);
    VPDCMPSDK_FreeEnv();
    EXPECT_TRUE(TempLeftovers().isEmpty());
}

TEST_F(CompressorTest, CancelStopsAtOnceAndLeavesNothing)
{
    const QString src = MakeScanPdf("scan.pdf", {306, 396}, {900, 1100}, false, 6);
    // An earlier output of that name stays as it was when the run is cancelled.
    QFile earlier(Path("out.pdf"));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    earlier.close();
    for (int stopAt : {0, 10, 40, 70, 95}) {
        SCOPED_TRACE(stopAt);
        std::pair<int, int> state{stopAt, 0}; // stop at this percentage; calls after the stop
        auto stopper = [](void* context, int percent) {
            auto* s = static_cast<std::pair<int, int>*>(context);
            if (percent >= s->first) {
                ++s->second;
                return 1;
            }
            return 0;
        };
        const CompressRun run = Compress(src, Path("out.pdf"), 3, {}, stopper, &state);
        EXPECT_EQ(run.status, kCompressCancelled);
        EXPECT_EQ(state.second, 1); // nothing is asked after the answer
        QFile kept(Path("out.pdf"));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), QByteArray("earlier"));
        EXPECT_TRUE(TempLeftovers().isEmpty());
    }
}

// Images the pass cannot reproduce faithfully are kept byte for byte at the highest level.
TEST_F(CompressorTest, ImagesItCannotReproduceStayAsTheyWere)
{
    auto stream = [](const QByteArray& dict, const QByteArray& data) {
        return "<< " + dict + " /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data + "\nendstream";
    };
    QByteArray cmyk, rgb16, indexed, rgb, alpha;
    QRandomGenerator rng(3);
    for (int i = 0; i < 400 * 400; ++i) {
        const char v = char(rng.bounded(256));
        cmyk.append(4, v);
        rgb16.append(6, v);
        indexed.append(char(i % 4));
        rgb.append(3, v);
        alpha.append(v);
    }
    const QByteArray common = "/Type /XObject /Subtype /Image /Width 400 /Height 400 ";
    const QByteArray content = "q 50 0 0 50 0 0 cm /A Do Q q 50 0 0 50 50 0 cm /B Do Q q 50 0 0 50 100 0 cm /C Do Q "
                               "q 50 0 0 50 150 0 cm /D Do Q";
    const QByteArray pdf = etest::BuildPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 60] /Contents 4 0 R /Resources << /XObject << /A 5 0 R /B 6 0 "
        "R "
        "/C 7 0 R /D 8 0 R >> >> >>",
        stream("", content),
        stream(common + "/ColorSpace /DeviceCMYK /BitsPerComponent 8", cmyk),
        stream(common + "/ColorSpace /DeviceRGB /BitsPerComponent 16", rgb16),
        stream(common + "/ColorSpace [/Indexed /DeviceRGB 3 <FF000000FF000000FF000000>] /BitsPerComponent 8", indexed),
        stream(common + "/ColorSpace /DeviceRGB /BitsPerComponent 8 /SMask 9 0 R", rgb),
        stream(common + "/ColorSpace /DeviceGray /BitsPerComponent 8", alpha),
    });
    QFile f(Path("odd.pdf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(pdf);
    f.close();
    const CompressRun run = Compress(Path("odd.pdf"), Path("odd_out.pdf"), 3);
    ASSERT_GT(run.status, 0) << run.error.toStdString();
    const auto before = vtest::RunTool("pdfimages", {"-list", Path("odd.pdf")}).out.split('\n');
    const auto after = vtest::RunTool("pdfimages", {"-list", Path("odd_out.pdf")}).out.split('\n');
    ASSERT_EQ(before.size(), after.size());
    auto shape = [](const QString& line) { return line.simplified().split(' ').mid(2, 7); }; // type .. bpc
    for (int i = 2; i < before.size(); ++i)
        EXPECT_EQ(shape(before[i]), shape(after[i])) << after[i].toStdString();
}

// Every method of the standard security handler, with restrictions and with and without an open
// password: the copy keeps method, passwords and permissions, and every page draws and reads as
// before.
TEST_F(CompressorTest, EncryptedSourcesKeepTheirSecurityAndPages)
{
    AllowMessages(); // the real file's fonts make the library warn
    // Pages whose resources come from the page tree, with shared images and soft masks.
    const QString plain = vtest::RealCorpusFile("derived/inherited-resources.pdf").path;
    ASSERT_FALSE(plain.isEmpty());
    struct Case {
        const char* name;
        QString user;
        int bits;
        QStringList restrictions;
    } cases[] = {
        {"rc4-40", "u40", 40, {"--print=n", "--modify=n"}},
        {"rc4-128", "u128", 128, {"--use-aes=n", "--print=low", "--modify=none"}},
        {"aes-128", "uaes", 128, {"--use-aes=y", "--extract=n"}},
        {"aes-256", "u256", 256, {"--modify=none", "--assemble=n"}},
        {"aes-256-owner-only", "", 256, {"--print=none"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString src = Path(QString(c.name) + ".pdf"), out = Path(QString(c.name) + "_Compressed.pdf");
        ASSERT_TRUE(vtest::EncryptPdf(plain, src, c.user, "owner-pw", c.bits, c.restrictions));
        const CompressRun run = Compress(src, out, 3, c.user.toUtf8());
        ASSERT_GT(run.status, 0) << run.error.toStdString();
        EXPECT_EQ(ToolExit("qpdf", {"--requires-password", out}), ToolExit("qpdf", {"--requires-password", src}));
        for (const QString& pw : {c.user, QStringLiteral("owner-pw")}) {
            const auto before = vtest::RunTool("qpdf", {"--show-encryption", "--password=" + pw, src});
            const auto after = vtest::RunTool("qpdf", {"--show-encryption", "--password=" + pw, out});
            EXPECT_EQ(after.exitCode, 0) << after.err.toStdString();
            EXPECT_EQ(after.out, before.out);
        }
        EXPECT_EQ(ToolExit("qpdf", {"--check", "--password=" + c.user, out}), 0);
        ExpectSamePages(Path("."), src, out, c.user);
    }
}

// Five pages showing text and two images, the resources inherited from the page tree (an
// indirect dictionary on the root node, a direct one on a child node) and shared by a page.
// `damage` makes a copy that differs: "font" gives page 2 another font, "image" blanks an image
// on pages 1-2 and 4, "page" leaves out page 5.
QByteArray InheritedResourcesPdf(const QString& damage = {})
{
    QByteArray pixels;
    QRandomGenerator rng(5);
    for (int i = 0; i < 200 * 200; ++i) {
        const char v = char(96 + rng.bounded(64));
        pixels.append(v).append(char(255 - v)).append(v);
    }
    auto image = [&](int w) {
        return "<< /Type /XObject /Subtype /Image /Width " + QByteArray::number(w) +
               " /Height 200 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Length " + QByteArray::number(w * 200 * 3) +
               " >>\nstream\n" + pixels.left(w * 200 * 3) + "\nendstream";
    };
    auto content = [](int page) {
        const QByteArray c = "q 300 0 0 300 50 400 cm /Im0 Do Q q 100 0 0 100 400 100 cm /Im1 Do Q "
                             "BT /F1 24 Tf 50 300 Td (Inherited page " +
                             QByteArray::number(page) + ") Tj ET";
        return "<< /Length " + QByteArray::number(c.size()) + " >>\nstream\n" + c + "\nendstream";
    };
    // 1 catalog, 2 root node (resources as an indirect dictionary), 3 a child node with its own
    // direct resources, 4 shared resources, 5 font, 6 and 7 images; pages 8-10 under the root and
    // 11-12 under the child (content 13-17).
    const QByteArray pdf = etest::BuildPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        damage == "page"
            ? "<< /Type /Pages /Kids [8 0 R 9 0 R 3 0 R 10 0 R] /Count 4 /MediaBox [0 0 612 792] /Resources 4 0 R >>"
            : "<< /Type /Pages /Kids [8 0 R 9 0 R 3 0 R 10 0 R] /Count 5 /MediaBox [0 0 612 792] /Resources 4 0 R >>",
        damage == "page"
            ? "<< /Type /Pages /Parent 2 0 R /Kids [11 0 R] /Count 1 /Resources << /Font << /F1 5 0 R >> "
              "/XObject << /Im0 7 0 R /Im1 6 0 R >> >> >>"
            : "<< /Type /Pages /Parent 2 0 R /Kids [11 0 R 12 0 R] /Count 2 /Resources << /Font << /F1 5 0 R >> "
              "/XObject << /Im0 7 0 R /Im1 6 0 R >> >> >>",
        "<< /Font << /F1 5 0 R >> /XObject << /Im0 6 0 R /Im1 7 0 R >> >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        damage == "image" ? image(200).replace(pixels.left(200 * 200 * 3), QByteArray(200 * 200 * 3, char(255)))
                          : image(200),
        image(150),
        "<< /Type /Page /Parent 2 0 R /Contents 13 0 R >>",
        damage == "font" ? "<< /Type /Page /Parent 2 0 R /Contents 14 0 R /Resources << /Font << /F1 << /Type /Font "
                           "/Subtype /Type1 /BaseFont /Courier >> >> /XObject << /Im0 6 0 R /Im1 7 0 R >> >> >>"
                         : "<< /Type /Page /Parent 2 0 R /Contents 14 0 R /Resources 4 0 R >>",
        "<< /Type /Page /Parent 2 0 R /Contents 17 0 R >>",
        "<< /Type /Page /Parent 3 0 R /Contents 15 0 R >>",
        "<< /Type /Page /Parent 3 0 R /Contents 16 0 R >>",
        content(1),
        content(2),
        content(4),
        content(5),
        content(3),
    });
    return pdf;
}

// Resources a page inherits from its page tree node, resource dictionaries and images shared by
// several pages: every page keeps its fonts and images.
TEST_F(CompressorTest, InheritedAndSharedResourcesAreKept)
{
    const QString src = vtest::WriteTestFile(Path("inherited.pdf"), InheritedResourcesPdf());
    ASSERT_FALSE(src.isEmpty());
    for (int level : {0, 3}) {
        SCOPED_TRACE(level);
        const QString out = Path(QString("inherited-%1.pdf").arg(level));
        const CompressRun run = Compress(src, out, level);
        ASSERT_GT(run.status, 0) << run.error.toStdString();
        EXPECT_EQ(ToolExit("qpdf", {"--check", out}), 0);
        EXPECT_EQ(MaxImageDpi(out).second, 10); // two images on each of five pages
        ExpectSamePages(Path("."), src, out);
    }
}

// The check before a copy is offered: a copy that lost a font, an image or a page, or its
// security, is refused with the page or the reason; a faithful copy passes.
TEST_F(CompressorTest, CheckRefusesCopiesThatDoNotShowTheSourcesPages)
{
    AllowMessages(); // the damaged copies make the library warn
    const QString src = vtest::WriteTestFile(Path("src.pdf"), InheritedResourcesPdf());
    const QString locked = Path("locked.pdf");
    ASSERT_TRUE(vtest::EncryptPdf(src, locked, "pw", "owner", 256));
    ASSERT_TRUE(vtest::EncryptPdf(src, Path("other-pw.pdf"), "other", "owner", 256));
    ASSERT_TRUE(vtest::EncryptPdf(src, Path("other-method.pdf"), "pw", "owner", 128, {"--use-aes=y"}));
    ASSERT_EQ(ToolExit("qpdf", {"--object-streams=generate", src, Path("restructured.pdf")}), 0);
    struct Case {
        QString source, copy, why;
        QByteArray password;
    } cases[] = {
        {src, Path("restructured.pdf"), {}, {}},
        {src, vtest::WriteTestFile(Path("font.pdf"), InheritedResourcesPdf("font")), "the fonts of page 2 differ", {}},
        {src,
         vtest::WriteTestFile(Path("image.pdf"), InheritedResourcesPdf("image")),
         "page 1 does not draw as the original",
         {}},
        {src, vtest::WriteTestFile(Path("page.pdf"), InheritedResourcesPdf("page")), "different number of pages", {}},
        {locked, src, "security differs", "pw"},
        {locked, Path("other-pw.pdf"), "does not open with the original's password", "pw"},
        {locked, Path("other-method.pdf"), "security differs", "pw"},
        {locked, locked, {}, "pw"},
    };
    VPDCMPSDK_InitEnv();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.copy.toStdString());
        int steps = 0;
        const CompressCheckResult r = CheckCompressedCopy(c.source, c.copy, c.password, [&](int, int) {
            ++steps;
            return false;
        });
        EXPECT_EQ(r.passed, c.why.isEmpty()) << r.why.toStdString();
        EXPECT_TRUE(r.why.contains(c.why)) << r.why.toStdString();
        EXPECT_FALSE(r.cancelled);
    }
    // A stop asked for while the pages are compared ends the check at once.
    const CompressCheckResult stopped =
        CheckCompressedCopy(src, Path("restructured.pdf"), {}, [](int, int) { return true; });
    EXPECT_TRUE(stopped.cancelled);
    EXPECT_FALSE(stopped.passed);
    VPDCMPSDK_FreeEnv();
}

// Three pages whose drawing inputs differ in one place named by `change`: page 1 draws text in an
// embedded font and an image, page 2 the same font through a shared resource dictionary, page 3 a
// square under an annotation's appearance with a graphics state whose dictionary holds a cycle,
// and a link to page 1.
QByteArray PageInputsPdf(const QString& change = {})
{
    QFile fontFile(change == "other-font" ? "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"
                                          : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    EXPECT_TRUE(fontFile.open(QIODevice::ReadOnly));
    QByteArray font = fontFile.readAll();
    if (change == "font-byte")
        font[font.size() / 2] = char(font[font.size() / 2] ^ 0x01);
    auto stream = [](const QByteArray& dict, const QByteArray& data) {
        return "<< " + dict + " /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data + "\nendstream";
    };
    QByteArray pixels(16 * 16, char(40));
    if (change == "image-byte")
        pixels[100] = char(41);
    auto is = [&](const char* name) { return change == name; };
    return etest::BuildPdf({
        is("layers") ? "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [] /D << /Order [] >> >> >>"
                     : "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 /MediaBox [0 0 300 200]" +
            QByteArray(is("tree-rotate") ? " /Rotate 90" : "") + " >>",
        "<< /Type /Page /Parent 2 0 R /Contents 6 0 R /Resources << /Font << /F1 8 0 R >> /XObject << /Im0 10 0 R >> "
        ">> >>",
        "<< /Type /Page /Parent 2 0 R /Contents 7 0 R /Resources 11 0 R" +
            QByteArray(is("mediabox") ? " /MediaBox [0 0 300 201]" : "") + " >>",
        "<< /Type /Page /Parent 2 0 R /Contents 12 0 R /Resources << /ExtGState << /G0 13 0 R >> >> /Annots [15 0 R 18 "
        "0 R]" +
            QByteArray(is("rotate") ? " /Rotate 180" : "") + " >>",
        stream({}, is("content-byte") ? "BT /F1 40 Tf 10 100 Td (Illuminati0n) Tj ET q 50 0 0 50 220 20 cm /Im0 Do Q"
                                      : "BT /F1 40 Tf 10 100 Td (Illumination) Tj ET q 50 0 0 50 220 20 cm /Im0 Do Q"),
        stream({}, "BT /F1 40 Tf 10 100 Td (Illuminated) Tj ET"),
        "<< /Type /Font /Subtype /TrueType /BaseFont /Embedded /Encoding /WinAnsiEncoding /FontDescriptor 9 0 R >>",
        "<< /Type /FontDescriptor /FontName /Embedded /Flags 32 /FontBBox [-1000 -400 2000 1200] /ItalicAngle 0 "
        "/Ascent 900 /Descent -250 /CapHeight 700 /StemV 80 /FontFile2 16 0 R >>",
        stream("/Type /XObject /Subtype /Image /Width 16 /Height 16 /ColorSpace /DeviceGray /BitsPerComponent 8",
               pixels),
        is("renamed") ? "<< /Font << /F2 8 0 R >> >>" : "<< /Font << /F1 8 0 R >> >>",
        stream({}, "/G0 gs 0 0 1 rg 20 20 100 100 re f"),
        is("whole-reals") ? "<< /Type /ExtGState /CA 1.0 /Next 14 0 R >>" : "<< /Type /ExtGState /CA 1 /Next 14 0 R >>",
        is("cycle")                 ? "<< /Back 13 0 R /Value 2 >>"
        : is("negative-whole-real") ? "<< /Back 13 0 R /Value -1.0 >>"
                                    : "<< /Back 13 0 R /Value -1 >>",
        "<< /Type /Annot /Subtype /Square /Rect [150 20 250 120] /P 5 0 R /F 4 /AP << /N 17 0 R >> >>",
        stream({}, font), // no /Length1: the programs swapped in differ in their data alone
        stream(is("whole-reals") ? "/Type /XObject /Subtype /Form /BBox [-1.0 -1.0 100.0 100.0]"
                                 : "/Type /XObject /Subtype /Form /BBox [-1 -1 100 100]",
               is("appearance") ? "0 1 0 rg 0 0 100 100 re f" : "1 0 0 rg 0 0 100 100 re f"),
        is("link-target") ? "<< /Type /Annot /Subtype /Link /Rect [0 0 20 20] /Border [0 0 1] /Dest [4 0 R /Fit] >>"
                          : "<< /Type /Annot /Subtype /Link /Rect [0 0 20 20] /Border [0 0 1] /Dest [3 0 R /Fit] >>",
    });
}

// The check draws only the pages whose inputs the rewrite changed. Every copy here went through a
// rewrite that renumbers objects, packs them into object streams and compresses every stream, so
// only the one change named sets pages apart; each kind of change sends exactly its pages to
// drawing, and a faithful rewrite sends none.
TEST_F(CompressorTest, CheckDrawsThePagesWhoseInputsDifferAndOnlyThose)
{
    AllowMessages();
    const QString src = vtest::WriteTestFile(Path("inputs.pdf"), PageInputsPdf());
    auto rewrite = [&](const QString& change) {
        const QString plain = vtest::WriteTestFile(Path("plain-" + change + ".pdf"), PageInputsPdf(change));
        const QString out = Path("rewritten-" + change + ".pdf");
        EXPECT_EQ(ToolExit("qpdf", {"--object-streams=generate", "--compress-streams=y", "--recompress-flate",
                                    "--decode-level=generalized", plain, out}),
                  0);
        return out;
    };
    const struct {
        const char* change;
        std::vector<int> drawn;
    } cases[] = {
        {"", {}},
        {"content-byte", {0}},
        {"font-byte", {0, 1}}, // the font is shared by pages 1 and 2
        {"image-byte", {0}},
        {"mediabox", {1}},
        {"rotate", {2}},
        {"tree-rotate", {0, 1, 2}},
        {"renamed", {1}},
        {"cycle", {2}},
        // Whole numbers written with their point where the source has none, as the engine's own
        // writer does the other way round: the same where every reading of them is the same,
        // also a negative one in a box, which is read as reals only. Elsewhere a negative whole
        // real reads as another integer (-1.0 as 0): that page is drawn.
        {"whole-reals", {}},
        {"negative-whole-real", {2}},
        {"appearance", {2}},
        {"link-target", {2}}, // a page reached from another object stands for its place
        {"layers", {0, 1, 2}},
    };
    VPDCMPSDK_InitEnv();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        const CompressCheckResult r = CheckCompressedCopy(src, rewrite(c.change), {}, nullptr);
        EXPECT_EQ(r.drawnPages, c.drawn) << r.why.toStdString();
        if (c.drawn.empty()) {
            EXPECT_TRUE(r.passed) << r.why.toStdString();
        }
    }
    // The same file against itself needs no drawing either, and the drawn pages still judge: a
    // copy whose only change is the font program behind the same font dictionary is refused.
    EXPECT_TRUE(CheckCompressedCopy(src, src, {}, nullptr).drawnPages.empty());
    const CompressCheckResult swapped = CheckCompressedCopy(
        src, vtest::WriteTestFile(Path("other-font.pdf"), PageInputsPdf("other-font")), {}, nullptr);
    EXPECT_FALSE(swapped.passed);
    EXPECT_EQ(swapped.drawnPages, (std::vector<int>{0, 1}));
    EXPECT_TRUE(swapped.why.contains("page 1 does not draw as the original")) << swapped.why.toStdString();
    VPDCMPSDK_FreeEnv();
}

// Every file of the real corpus at the compress command's level (one test per file): each copy
// passes qpdf where its source does, keeps its page count, and every page reads and draws as before.
class CompressRealFiles : public CompressorTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(CompressRealFiles, ComeOutShowingTheSamePages)
{
    AllowMessages(); // damaged and unusual files make the library warn
    const vtest::RealFile file = vtest::RealCorpusFile(QString::fromStdString(GetParam()));
    ASSERT_FALSE(file.path.isEmpty());
    const QString out = Path(QString(file.name).replace('/', '_'));
    const CompressRun run = Compress(file.path, out, 3);
    ASSERT_GT(run.status, 0) << run.error.toStdString();
    EXPECT_LE(SizeOf(out), SizeOf(file.path));
    if (ToolExit("qpdf", {"--check", file.path}) == 0) {
        EXPECT_EQ(ToolExit("qpdf", {"--check", out}), 0);
    }
    EXPECT_EQ(vtest::RunTool("qpdf", {"--show-npages", out}).out,
              vtest::RunTool("qpdf", {"--show-npages", file.path}).out);
    ExpectSamePages(Path("."), file.path, out);
    EXPECT_TRUE(TempLeftovers().isEmpty());
}

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(CompressRealFiles);
INSTANTIATE_TEST_SUITE_P(Real, CompressRealFiles, ::testing::ValuesIn(vtest::RealCorpusNames()),
                         vtest::RealCorpusParamName());

} // namespace
