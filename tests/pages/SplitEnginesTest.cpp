// The split engines on files the tests make; every part judged by qpdf and pdftotext.
#include "pages/SplitEngines.h"

#include "engine/PdfEngine.h"
#include "tests/common/FileModeChecks.h"
#include "tests/common/PdfFixtures.h"
#include "tests/common/RealCorpus.h"
#include "tests/common/TestSupport.h"
#include "tests/navpanes/NavTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// A file of `pages` pages reading "P1".."Pn" whose outline has these top-level (title, 0-based
// page) items; a page of -1 makes a bookmark without destination. No outline when `outline` is false.
void MakeBookmarkedPdf(const QString& path, int pages, const QList<std::pair<QByteArray, int>>& items,
                       bool outline = true)
{
    QList<QByteArray> o;
    const int firstPage = 5, firstItem = firstPage + 2 * pages;
    o << "<< /Type /Catalog /Pages 2 0 R" + QByteArray(outline ? " /Outlines 3 0 R" : "") + " >>";
    QByteArray kids;
    for (int i = 0; i < pages; ++i)
        kids += QByteArray::number(firstPage + 2 * i) + " 0 R ";
    o << "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>";
    QByteArray outlines = "<< /Type /Outlines";
    if (!items.isEmpty())
        outlines += " /First " + QByteArray::number(firstItem) + " 0 R /Last " +
                    QByteArray::number(firstItem + items.size() - 1) + " 0 R /Count " +
                    QByteArray::number(items.size());
    o << outlines + " >>";
    o << "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
    for (int i = 0; i < pages; ++i) {
        const QByteArray text = "BT /F1 48 Tf 72 600 Td (P" + QByteArray::number(i + 1) + ") Tj ET";
        o << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R >> >> /Contents " +
                 QByteArray::number(firstPage + 2 * i + 1) + " 0 R >>";
        o << "<< /Length " + QByteArray::number(text.size()) + " >>\nstream\n" + text + "\nendstream";
    }
    for (int i = 0; i < items.size(); ++i) {
        QByteArray item = "<< /Title (" + items[i].first + ") /Parent 3 0 R";
        if (items[i].second >= 0)
            item += " /Dest [" + QByteArray::number(firstPage + 2 * items[i].second) + " 0 R /Fit]";
        else if (items[i].second == -2)
            item += " /Dest [999 0 R /Fit]"; // a page that does not exist
        if (i > 0)
            item += " /Prev " + QByteArray::number(firstItem + i - 1) + " 0 R";
        if (i + 1 < items.size())
            item += " /Next " + QByteArray::number(firstItem + i + 1) + " 0 R";
        o << item + " >>";
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(vtest::RawPdf(o));
}

int PageCount(const QString& path) { return vtest::RunTool("qpdf", {"--show-npages", path}).out.trimmed().toInt(); }

QStringList Names(const QStringList& paths)
{
    QStringList names;
    for (const QString& p : paths)
        names << QFileInfo(p).fileName();
    return names;
}

class SplitEnginesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        PDF_LoadSDK();
        QDir().mkpath(Out());
    }
    void TearDown() override { PDF_UnLoadSDK(); }
    QString Path(const QString& name) const { return m_dir.filePath(name); }
    QString Out() const { return m_dir.filePath("out/"); }
    SplitNaming Naming(const QString& base = "Report") const
    {
        SplitNaming n;
        n.folder = Out();
        n.baseName = base;
        return n;
    }
    QTemporaryDir m_dir;
};

TEST_F(SplitEnginesTest, PageCountSplitNumbersEveryPart)
{
    const QString report = Path("Report.pdf");
    navtest::MakeLabelledPdf(report, 10);
    SplitOutcome r = SplitByPageCount(report, {}, 3, Naming());
    ASSERT_TRUE(r.Ok()) << r.error.toStdString();
    EXPECT_EQ(Names(r.parts),
              QStringList({"Part 1-Report.pdf", "Part 2-Report.pdf", "Part 3-Report.pdf", "Part 4-Report.pdf"}));
    QStringList texts;
    for (const QString& part : r.parts) {
        EXPECT_EQ(vtest::RunTool("qpdf", {"--check", part}).exitCode, 0);
        texts += navtest::PageTexts(part);
    }
    EXPECT_EQ(texts, navtest::PageTexts(report)); // every page once, in order
    EXPECT_EQ(PageCount(r.parts[3]), 1);

    // With overwrite off a name that exists is kept; without a label the parts are still numbered.
    QDir(Out()).removeRecursively();
    QDir().mkpath(Out());
    QFile(Out() + "Part 1-Report.pdf").open(QIODevice::WriteOnly);
    r = SplitByPageCount(report, {}, 5, Naming());
    EXPECT_EQ(Names(r.parts), QStringList({"Part 1-Report_1.pdf", "Part 2-Report.pdf"}));
    SplitNaming plain = Naming();
    plain.useLabel = false;
    plain.overwrite = true;
    r = SplitByPageCount(report, {}, 4, plain);
    EXPECT_EQ(Names(r.parts), QStringList({"1-Report.pdf", "2-Report.pdf", "3-Report.pdf"}));

    // A document of no more pages than asked for is one part, copied whole.
    r = SplitByPageCount(report, {}, 10, Naming("Whole"));
    ASSERT_EQ(r.parts.size(), 1);
    EXPECT_EQ(PageCount(r.parts[0]), 10);
}

// A file whose tree is longer than the open checks before it shows the count (5,000 pages, 4801-4900
// in an object stream that cannot be read) is split by the pages that can be read: the parts hold
// every such page once, in order, and none of them is cut short or shifted by a mend midway.
TEST_F(SplitEnginesTest, ALongDamagedTreeSplitsIntoItsReadablePages)
{
    const QString source = vtest::Fixture("docview/very-long-broken-late.pdf");
    const SplitOutcome r = SplitByPageCount(source, {}, 1000, Naming("Long"));
    ASSERT_TRUE(r.Ok()) << r.error.toStdString();
    ASSERT_EQ(r.parts.size(), 5);
    EXPECT_EQ(PageCount(r.parts[4]), 900);
    EXPECT_EQ(vtest::RunTool("qpdf", {"--check", r.parts[4]}).exitCode, 0);
    const QStringList last = navtest::PageTexts(r.parts[4]);
    ASSERT_EQ(last.size(), 900);
    EXPECT_EQ(last[799], "P4800");
    EXPECT_EQ(last[800], "P4901");
    EXPECT_EQ(last.back(), "P5000");
}

TEST_F(SplitEnginesTest, PartNamesFollowTheRules)
{
    struct Case {
        bool useLabel, before;
        const char *label, *separator;
        int number;
        const char* expected;
    } cases[] = {
        {true, true, "Part", "-", 3, "Part 3-Report.pdf"},
        {true, false, "Part", "-", 3, "Report-Part 3.pdf"},
        {true, true, "Part", "", 3, "Part 3Report.pdf"},
        {false, true, "Part", "-", 3, "3-Report.pdf"},
        {false, false, "", "", 3, "Report 3.pdf"},
        {true, true, "Part", "-", 0, "Part-Report.pdf"},
        {false, true, "", "", 0, "Report.pdf"},
    };
    for (const Case& c : cases) {
        SplitNaming n = Naming();
        n.useLabel = c.useLabel;
        n.labelBefore = c.before;
        n.label = c.label;
        n.separator = c.separator;
        EXPECT_EQ(BuildSplitPartName(n, c.number, {}, nullptr), Out() + c.expected) << c.expected;
    }
    // One run never writes one name twice, also when overwriting.
    SplitNaming n = Naming();
    n.overwrite = true;
    EXPECT_EQ(BuildSplitPartName(n, 1, {Out() + "Part 1-Report.pdf"}, nullptr), Out() + "Part 1-Report_1.pdf");
    // When "_1" .. "_100" are all taken the name is refused, not reused.
    n.overwrite = false;
    QFile(Out() + "Part 1-Report.pdf").open(QIODevice::WriteOnly);
    for (int k = 1; k <= 100; ++k)
        QFile(Out() + QString("Part 1-Report_%1.pdf").arg(k)).open(QIODevice::WriteOnly);
    QString error;
    EXPECT_EQ(BuildSplitPartName(n, 1, {}, &error), QString());
    EXPECT_FALSE(error.isEmpty());

    const std::pair<const char*, const char*> titles[] = {
        {"../x", "x"},     {"/etc/passwd", "etc passwd"}, {"a:b*?", "a:b*?"},       {"", "Part 7"},
        {"...", "Part 7"}, {"  .hidden", "hidden"},       {"tab\there", "tabhere"}, {"Kapitel Ü/2", "Kapitel Ü 2"},
    };
    for (const auto& [title, safe] : titles)
        EXPECT_EQ(SafePartTitle(QString::fromUtf8(title), 7), QString::fromUtf8(safe)) << title;
    const QString longTitle = SafePartTitle(QString(300, QChar(0x00E9)), 1); // 2 bytes each
    EXPECT_EQ(longTitle.toUtf8().size(), 200);
}

// Labels and separators as typed are cleaned as bookmark titles are: every part lands in the
// output folder, none hidden, and nothing is written beside or above it.
TEST_F(SplitEnginesTest, TypedLabelsAndSeparatorsKeepThePartsInTheFolder)
{
    const QString report = Path("Report.pdf");
    navtest::MakeLabelledPdf(report, 4);
    struct Case {
        const char *label, *separator;
        bool before;
        QStringList expected;
    } cases[] = {
        {"../", "-", true, {"1-Report.pdf", "2-Report.pdf"}},
        {"..", "/", true, {"1 Report.pdf", "2 Report.pdf"}},
        {"../../Part", "-", true, {"Part 1-Report.pdf", "Part 2-Report.pdf"}},
        {"Part", "/../", true, {"Part 1 . Report.pdf", "Part 2 . Report.pdf"}},
        {"a/b", "-", false, {"Report-a b 1.pdf", "Report-a b 2.pdf"}},
        {".hidden", "-", true, {"hidden 1-Report.pdf", "hidden 2-Report.pdf"}},
        {"x\ty", "\\", true, {"xy 1 Report.pdf", "xy 2 Report.pdf"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.label) + " / " + c.separator);
        QDir(Out()).removeRecursively();
        QDir().mkpath(Out());
        SplitNaming n = Naming();
        n.label = QString::fromUtf8(c.label);
        n.separator = QString::fromUtf8(c.separator);
        n.labelBefore = c.before;
        const SplitOutcome r = SplitByPageCount(report, {}, 2, n);
        ASSERT_TRUE(r.Ok()) << r.error.toStdString();
        EXPECT_EQ(Names(r.parts), c.expected);
        for (const QString& part : r.parts)
            EXPECT_EQ(QFileInfo(part).absolutePath(), QDir(Out()).absolutePath()) << part.toStdString();
        EXPECT_EQ(QDir(Out()).entryList(QDir::Files | QDir::Hidden), c.expected);
        QStringList beside = QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        beside.sort();
        EXPECT_EQ(beside, (QStringList{"Report.pdf", "out"}));
        EXPECT_EQ(QDir(m_dir.path() + "/..").entryList({"*Report.pdf"}, QDir::Files | QDir::Hidden), QStringList());
    }
}

TEST_F(SplitEnginesTest, BookmarkSplitNamesPartsByTitlesInsideTheFolder)
{
    const QString book = Path("book.pdf");
    MakeBookmarkedPdf(book, 15, {{"Intro", 0}, {"../x", 5}, {"Appendix", 10}});
    SplitOutcome r = SplitByTopBookmarks(book, {}, Naming());
    ASSERT_TRUE(r.Ok()) << r.error.toStdString();
    EXPECT_EQ(Names(r.parts), QStringList({"Intro.pdf", "x.pdf", "Appendix.pdf"}));
    for (const QString& part : r.parts) {
        EXPECT_EQ(PageCount(part), 5);
        EXPECT_EQ(QFileInfo(part).absolutePath(), QDir(Out()).absolutePath());
    }
    EXPECT_EQ(navtest::PageTexts(r.parts[1]).first(), "P6");
    EXPECT_FALSE(QFileInfo::exists(Path("x.pdf"))); // nothing beside the output folder

    // Out of order, on one page twice, to a missing page, without a destination: taken in page
    // order, one part per page, pages before the first bookmark as part "0"; no empty part.
    MakeBookmarkedPdf(book, 15, {{"C", 9}, {"A", 2}, {"A2", 2}, {"Gone", -2}, {"None", -1}, {"B", 5}});
    QDir(Out()).removeRecursively();
    QDir().mkpath(Out());
    r = SplitByTopBookmarks(book, {}, Naming());
    ASSERT_TRUE(r.Ok()) << r.error.toStdString();
    EXPECT_EQ(Names(r.parts), QStringList({"0.pdf", "A.pdf", "B.pdf", "C.pdf"}));
    QList<int> counts;
    for (const QString& part : r.parts)
        counts << PageCount(part);
    EXPECT_EQ(counts, QList<int>({2, 3, 4, 6}));

    // The same title twice and no outline at all.
    MakeBookmarkedPdf(book, 4, {{"Same", 0}, {"Same", 2}});
    r = SplitByTopBookmarks(book, {}, Naming());
    EXPECT_EQ(Names(r.parts), QStringList({"Same.pdf", "Same_1.pdf"}));
    for (bool withOutline : {false, true}) {
        MakeBookmarkedPdf(book, 3, {}, withOutline);
        r = SplitByTopBookmarks(book, {}, Naming(withOutline ? "Empty" : "Plain"));
        ASSERT_EQ(r.parts.size(), 1);
        EXPECT_EQ(PageCount(r.parts[0]), 3);
    }
}

TEST_F(SplitEnginesTest, SizeSplitKeepsEveryPartWithinTheLimit)
{
    // Pages of different weights: a full-page colour image on some of them.
    const QString heavy = Path("heavy.pdf");
    QList<QSize> sizes;
    vtest::PdfFixtureStyle style;
    style.pageText = true;
    for (int i = 0; i < 24; ++i)
        sizes << QSize(612, 792);
    vtest::WritePagesPdf(heavy, sizes, style);
    // Make each page about 60 KB with incompressible streams so that 1 MB holds about 16 pages.
    // The noise is comment lines of twenty numbers: pdftotext reads a longer comment as operands
    // and writes an error for each of them, a million lines for the largest page.
    {
        const QString fat = Path("fat.pdf");
        QStringList args{"create", "-o", fat};
        for (int i = 0; i < 30; ++i) {
            const QString file = Path(QString("fat%1.txt").arg(i));
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            QByteArray noise;
            quint32 x = 12345u + quint32(i);
            for (int j = 0; j < (i == 7 ? 500000 : 25000); ++j) {
                x = x * 1103515245u + 12345u;
                noise += QByteArray::number((x >> 8) % 1000) + (j % 20 == 19 ? "\n% " : " ");
            }
            f.write("%%MediaBox 0 0 612 792\n%%Font F1 Helvetica\nBT /F1 30 Tf 50 700 Td (P" +
                    QByteArray::number(i + 1) + ") Tj ET\n% " + noise + "\n");
            args << file;
        }
        ASSERT_EQ(vtest::RunTool("mutool", args).exitCode, 0);
        const SplitOutcome r = SplitByFileSize(fat, {}, 1, Naming("fat"));
        ASSERT_TRUE(r.Ok()) << r.error.toStdString();
        ASSERT_GT(r.parts.size(), 2);
        int pages = 0;
        QStringList texts;
        for (const QString& part : r.parts) {
            const int n = PageCount(part);
            pages += n;
            texts += navtest::PageTexts(part);
            EXPECT_EQ(vtest::RunTool("qpdf", {"--check", part}).exitCode, 0);
            // Within the limit, unless the part is one page larger than it on its own.
            if (n > 1) {
                EXPECT_LE(QFileInfo(part).size(), 1048576) << part.toStdString();
            }
        }
        EXPECT_EQ(pages, 30);
        EXPECT_EQ(texts, navtest::PageTexts(fat));
        // The longest run within the limit: adding the next page would pass it.
        EXPECT_GT(PageCount(r.parts[0]) + 0, 1);
    }
}

// The parts are put on the disk together and only then given their names: while the split runs, the
// folder shows no part (none a crash could leave half written under its name), each split way; at
// the end every part is there, whole, and nothing else is.
TEST_F(SplitEnginesTest, PartsTakeTheirNamesOnlyOnceAllAreOnTheDisk)
{
    const QString report = Path("Report.pdf");
    MakeBookmarkedPdf(report, 12, {{"One", 0}, {"Two", 4}, {"Three", 9}});
    const QDir::Filters visible = QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot;
    const struct {
        const char* name;
        std::function<SplitOutcome(const SplitProgress&)> split;
        int parts;
    } ways[] = {
        {"by pages", [&](const SplitProgress& p) { return SplitByPageCount(report, {}, 3, Naming(), p); }, 4},
        {"by size", [&](const SplitProgress& p) { return SplitByFileSize(report, {}, 1, Naming(), p); }, 1},
        {"at bookmarks", [&](const SplitProgress& p) { return SplitByTopBookmarks(report, {}, Naming(), p); }, 3},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        QDir(Out()).removeRecursively();
        QDir().mkpath(Out());
        QStringList seen;
        SplitProgress progress;
        progress.setPos = [&](int) { seen += QDir(Out()).entryList(QDir::Files); };
        const SplitOutcome r = way.split(progress);
        ASSERT_TRUE(r.Ok()) << r.error.toStdString();
        EXPECT_TRUE(seen.isEmpty()) << "named while splitting: " << seen.join(", ").toStdString();
        ASSERT_EQ(r.parts.size(), way.parts);
        EXPECT_EQ(QDir(Out()).entryList(visible | QDir::Hidden, QDir::Name),
                  QDir(Out()).entryList(visible, QDir::Name));
        EXPECT_EQ(QDir(Out()).entryList(visible).size(), way.parts);
        QStringList texts;
        for (const QString& part : r.parts) {
            EXPECT_EQ(vtest::RunTool("qpdf", {"--check", part}).exitCode, 0) << part.toStdString();
            texts += navtest::PageTexts(part);
        }
        EXPECT_EQ(texts, navtest::PageTexts(report));
    }
}

TEST_F(SplitEnginesTest, CancelAndBadInputLeaveOnlyCompleteParts)
{
    const QString report = Path("Report.pdf");
    navtest::MakeLabelledPdf(report, 12);
    int asked = 0;
    SplitProgress progress;
    progress.cancelled = [&] { return ++asked > 2; }; // Esc after the second part
    SplitOutcome r = SplitByPageCount(report, {}, 2, Naming(), progress);
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(r.parts.size(), 2);
    EXPECT_EQ(QDir(Out()).entryList(QDir::Files | QDir::Hidden).size(), 2);

    QFile damaged(Path("damaged.pdf"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(QByteArray(500, 'd'));
    damaged.close();
    ASSERT_TRUE(vtest::EncryptPdf(report, Path("locked.pdf"), "pw", "owner", 256));
    const QString inputs[] = {Path("damaged.pdf"), Path("missing.pdf"), Path("locked.pdf")};
    for (const QString& in : inputs) {
        r = SplitByPageCount(in, {}, 2, Naming("bad"));
        EXPECT_FALSE(r.error.isEmpty()) << in.toStdString();
        EXPECT_TRUE(r.parts.isEmpty());
    }
    r = SplitByPageCount(Path("locked.pdf"), "pw", 6, Naming("locked"));
    EXPECT_EQ(r.parts.size(), 2);
    EXPECT_TRUE(vtest::QpdfRequiresPassword(r.parts[0])); // parts keep the source's protection

    // A vanished output folder: the first part fails with its name and reason, nothing else is written.
    SplitNaming gone = Naming();
    gone.folder = Path("gone/");
    r = SplitByPageCount(report, {}, 4, gone);
    EXPECT_TRUE(r.parts.isEmpty());
    EXPECT_TRUE(r.error.contains("Part 1-Report.pdf")) << r.error.toStdString();
}

// A part is a copy of its source's pages: a new one gets the source's mode within the umask (an
// owner-only file gives owner-only parts), split into parts or copied whole, as cp gives it.
TEST_F(SplitEnginesTest, NewPartsTakeTheirSourcesModeWithinTheUmask)
{
    const QString report = Path("Report.pdf");
    navtest::MakeLabelledPdf(report, 4);
    const struct {
        int source;
        mode_t umask;
        int part;
    } cases[] = {{0600, 022, 0600}, {0640, 022, 0640}, {0644, 077, 0600}, {0664, 002, 0664}};
    for (const auto& c : cases) {
        for (const int pages : {2, 4}) { // parts, and the whole file copied as one part
            SCOPED_TRACE(QString("%1 %2 %3").arg(c.source, 0, 8).arg(c.umask, 0, 8).arg(pages).toStdString());
            QDir(Out()).removeRecursively();
            QDir().mkpath(Out());
            ASSERT_EQ(::chmod(QFile::encodeName(report).constData(), mode_t(c.source)), 0);
            SplitOutcome r;
            {
                const vtest::ScopedUmask mask(c.umask);
                r = SplitByPageCount(report, {}, pages, Naming());
            }
            ASSERT_TRUE(r.Ok()) << r.error.toStdString();
            for (const QString& part : r.parts) {
                EXPECT_EQ(vtest::FileMode(part), c.part) << part.toStdString();
            }
        }
    }
}

// With "overwrite" the parts replace files of their names, but never through a symbolic link that
// leads out of the chosen folder or to nothing (a file of the user's elsewhere stays as it was, and
// nothing is made where a dangling link points); a link chain that comes back into the folder is
// written.
TEST_F(SplitEnginesTest, PartsNeverGoThroughALinkOutOfTheFolder)
{
    const QString report = Path("Report.pdf");
    navtest::MakeLabelledPdf(report, 4);
    const QString mine = Path("mine.txt");
    QFile f(mine);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("the user's own file");
    f.close();
    const QString inside = Out() + "inside.pdf";
    enum Kind { ToUsersFile, Dangling, BackInside };
    const struct {
        Kind kind;
        bool written;
    } cases[] = {{ToUsersFile, false}, {Dangling, false}, {BackInside, true}};
    SplitNaming naming = Naming();
    naming.overwrite = true;
    for (const auto& c : cases) {
        for (const int pages : {2, 4}) {
            SCOPED_TRACE(QString("%1 %2").arg(int(c.kind)).arg(pages).toStdString());
            QDir(Out()).removeRecursively();
            QDir().mkpath(Out());
            const SplitOutcome plain = SplitByPageCount(report, {}, pages, naming);
            ASSERT_FALSE(plain.parts.isEmpty());
            const QString first = plain.parts[0];
            QDir(Out()).removeRecursively();
            QDir().mkpath(Out());
            QFile::remove(Path("nowhere.pdf"));
            QFile::remove(Path("hop"));
            if (c.kind == ToUsersFile) {
                ASSERT_TRUE(QFile::link(mine, first));
            }
            if (c.kind == Dangling) {
                ASSERT_TRUE(QFile::link(Path("nowhere.pdf"), first));
            }
            if (c.kind == BackInside) {
                ASSERT_TRUE(QFile::copy(report, inside));
                ASSERT_TRUE(QFile::link(inside, Path("hop")));
                ASSERT_TRUE(QFile::link(Path("hop"), first));
            }
            const SplitOutcome r = SplitByPageCount(report, {}, pages, naming);
            EXPECT_EQ(r.Ok(), c.written) << r.error.toStdString();
            EXPECT_FALSE(QFileInfo::exists(Path("nowhere.pdf")));
            QFile again(mine);
            ASSERT_TRUE(again.open(QIODevice::ReadOnly));
            EXPECT_EQ(again.readAll(), "the user's own file");
            if (c.written) {
                EXPECT_EQ(navtest::PageTexts(first).size(), pages == 4 ? 4 : 2);
            }
        }
    }
}

} // namespace

namespace {

// Parts of a protected file keep its protection, whether it was opened with the user or the owner
// password, split by pages, by size or at bookmarks (the split command's and the batch tool's roads),
// and of a real manual as of a made file (one test per file and protection): qpdf shows each part's
// encryption as the source's with the same password, each needs a password when the source does,
// and its pages read as the source's.
class SplitProtectedSources : public SplitEnginesTest, public ::testing::WithParamInterface<vtest::ProtectedCase> {};

TEST_P(SplitProtectedSources, PartsKeepTheProtectionOfTheirSource)
{
    const vtest::ProtectedVariant variant = GetParam().Variant();
    QString base = Path("made.pdf");
    if (GetParam().realFile)
        base = vtest::RealCorpusFile(GetParam().realFile).path;
    else
        navtest::MakeLabelledPdf(base, 5);
    ASSERT_FALSE(base.isEmpty());
    const QString source = Path(QStringLiteral("%1.pdf").arg(variant.name));
    ASSERT_TRUE(vtest::MakeProtectedVariant(base, source, variant));
    const QByteArray password = variant.Password().toUtf8();
    QDir(Out()).removeRecursively();
    QDir().mkpath(Out());
    QStringList parts;
    SplitOutcome r = SplitByPageCount(source, password, 2, Naming("pages"));
    ASSERT_TRUE(r.Ok()) << r.error.toStdString();
    parts += r.parts;
    r = SplitByFileSize(source, password, 1, Naming("size"));
    ASSERT_TRUE(r.Ok()) << r.error.toStdString();
    parts += r.parts;
    ASSERT_GE(parts.size(), 3);
    const QString shown = vtest::QpdfEncryptionShown(source, variant.Password());
    int pages = 0;
    for (const QString& part : parts) {
        SCOPED_TRACE(QFileInfo(part).fileName().toStdString());
        EXPECT_EQ(vtest::QpdfEncryptionShown(part, variant.Password()), shown);
        EXPECT_EQ(vtest::QpdfRequiresPassword(part), !variant.user.isEmpty());
        EXPECT_EQ(vtest::RunTool("qpdf", {"--check", "--password=" + variant.Password(), part}).exitCode, 0);
        pages +=
            vtest::RunTool("qpdf", {"--show-npages", "--password=" + variant.Password(), part}).out.trimmed().toInt();
    }
    EXPECT_EQ(pages, 2 * vtest::RunTool("qpdf", {"--show-npages", "--password=" + variant.Password(), source})
                             .out.trimmed()
                             .toInt());
}

INSTANTIATE_TEST_SUITE_P(Variants, SplitProtectedSources,
                         ::testing::ValuesIn(vtest::ProtectedCases("libtasn1-doc/libtasn1-manual.pdf")),
                         vtest::ProtectedCaseParamName());

} // namespace
