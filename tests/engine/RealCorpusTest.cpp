// The real-world files keep the traits the write tests rely on: a file listed for a trait that a
// later cut lost would let those tests pass without proving anything.
#include "tests/common/RealCorpus.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

namespace {

using vtest::RealFile;

// The whole file after qpdf has expanded object streams, so dictionary keys can be searched.
QByteArray ExpandedBytes(const RealFile& file)
{
    const vtest::ProcessResult r = vtest::RunTool("qpdf", {"--qdf", "--object-streams=disable", file.path, "-"});
    return r.out.toLatin1();
}

TEST(RealCorpusTest, HoldsEnoughFilesFromEnoughProducers)
{
    const QList<RealFile> files = vtest::RealCorpus();
    QSet<QString> producers;
    for (const RealFile& file : files)
        producers.insert(file.producer);
    EXPECT_GE(files.size(), 30);
    EXPECT_GE(producers.size(), 5);
    for (const QString producer : {"pdftex", "libreoffice", "ghostscript", "ocrmypdf"})
        EXPECT_TRUE(producers.contains(producer)) << producer.toStdString();
}

TEST(RealCorpusTest, EveryFileShowsTheTraitsItIsListedFor)
{
    if (!vtest::HaveTool("qpdf"))
        GTEST_SKIP() << "qpdf is not installed";
    // trait -> what the expanded file must contain
    const QList<QPair<QString, QByteArray>> marks = {
        {"optional-content", "/OCProperties"},
        {"form-fields", "/AcroForm"},
        {"page-labels", "/PageLabels"},
        {"smask", "/SMask"},
        {"outlines", "/Outlines"},
        {"named-dests", "/Dests"},
        {"cid-fonts", "/CIDFontType"},
        {"line-end-spans", "/ActualText <feff0020>"},
        {"ligature-spans", "/ActualText <feff00660069>"},
        {"cluster-spans", "/ActualText <feff0e490e33>"},
    };
    for (const RealFile& file : vtest::RealCorpus()) {
        SCOPED_TRACE(file.name.toStdString());
        const QByteArray expanded = ExpandedBytes(file);
        ASSERT_FALSE(expanded.isEmpty());
        for (const auto& [trait, mark] : marks) {
            if (file.Has(trait)) {
                EXPECT_TRUE(expanded.contains(mark)) << trait.toStdString();
            }
        }
        QFile raw(file.path);
        ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
        const QByteArray bytes = raw.readAll();
        if (file.Has("object-streams")) {
            EXPECT_TRUE(bytes.contains("/ObjStm"));
        }
        if (file.Has("incremental")) {
            EXPECT_GE(bytes.count("%%EOF"), 2);
        }
        if (file.Has("no-tounicode")) {
            EXPECT_FALSE(expanded.contains("/ToUnicode"));
        }
        if (file.Has("hyphenated")) {
            // A word broken at a line end by a hyphen (or the Unicode hyphen some writers use);
            // pdftotext may set two columns side by side, a space then following the hyphen.
            const QString text = vtest::RunTool("pdftotext", {file.path, "-"}).out;
            EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("[a-z][-\\x{2010}]\\s"))));
        }
        if (file.Has("compound-hyphens")) {
            // A compound's hyphen ending a line, the next line going on with the compound's rest.
            const QString text = vtest::RunTool("pdftotext", {"-raw", file.path, "-"}).out;
            EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("[a-z]-\n[a-z]"))));
        }
        if (file.Has("cjk")) {
            // Ideographs or kana, read as text.
            const QString text = vtest::RunTool("pdftotext", {file.path, "-"}).out;
            EXPECT_TRUE(
                text.contains(QRegularExpression(QStringLiteral("[\\x{3040}-\\x{30FF}\\x{4E00}-\\x{9FFF}]{8}"))));
        }
        if (file.Has("korean")) {
            // Hangul read as text, with a line that ends between two syllables.
            const QString text = vtest::RunTool("pdftotext", {file.path, "-"}).out;
            EXPECT_TRUE(
                text.contains(QRegularExpression(QStringLiteral("[\\x{AC00}-\\x{D7AF}]\n[\\x{AC00}-\\x{D7AF}]"))));
        }
        if (file.Has("thai-devanagari")) {
            // Thai and Devanagari words read as text.
            const QString text = vtest::RunTool("pdftotext", {file.path, "-"}).out;
            EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("[\\x{0E00}-\\x{0E7F}]{8}"))));
            EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("[\\x{0900}-\\x{097F}]{4}"))));
        }
        if (file.Has("inherited-resources")) {
            const QJsonArray pages = vtest::QpdfPageObjects(file.path);
            ASSERT_FALSE(pages.isEmpty());
            for (const QJsonValue& page : pages)
                EXPECT_FALSE(page.toObject().contains("/Resources"));
        }
        const vtest::ProcessResult check = vtest::RunTool("qpdf", {"--check", file.path});
        if (file.Has("damaged-xref")) {
            EXPECT_NE(check.exitCode, 0) << "the damage is gone";
        } else {
            EXPECT_NE(check.exitCode, 2) << check.out.toStdString();
        }
    }
}

} // namespace
