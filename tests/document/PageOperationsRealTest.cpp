// Page operations on every file of the real-world corpus, each saved: a page deleted leaves no
// target that led to a page that stays changed (what led to it leads nowhere), and undo, also
// after a save, gives back every outline entry, link and field as it was and every page as it
// drew. Targets are judged by the words of the pages they reach (qpdf's JSON and pdftotext),
// pixels by mutool.
#include "DocTestSupport.h"

#include "app/UndoManager.h"
#include "document/VorelPDFDoc.h"
#include "engine/EngineHandles.h"
#include "engine/PdfEngine.h"
#include "tests/common/PdfTargets.h"
#include "tests/common/ProcessRun.h"
#include "tests/common/RealCorpus.h"
#include "tests/common/TestSupport.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace doctest;

namespace {

class PageOperationsOnRealFiles : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        PDF_LoadSDK();
        if (!HaveQpdf() || !vtest::HaveTool("pdftotext") || !vtest::HaveTool("mutool"))
            GTEST_SKIP() << "qpdf, pdftotext and mutool judge the results";
    }
    // The page dictionaries a file holds beyond those of its page tree (a page written although it
    // left the document), as qpdf reads the file.
    static int PagesOutsideTheTree(const QString& pdf)
    {
        const QJsonObject root =
            QJsonDocument::fromJson(
                vtest::RunTool("qpdf", {"--json=1", "--json-key=objects", "--json-key=pages", pdf}).out.toUtf8())
                .object();
        QSet<QString> inTree;
        for (const QJsonValue& page : root.value("pages").toArray())
            inTree << page.toObject().value("object").toString();
        int outside = 0;
        const QJsonObject objects = root.value("objects").toObject();
        for (auto it = objects.begin(); it != objects.end(); ++it)
            if (it.value().toObject().value("/Type").toString() == "/Page" && !inTree.contains(it.key()))
                ++outside;
        return outside;
    }
    // The first pages as mutool draws them, at a small size.
    QList<QImage> Drawn(const QString& pdf, int pages)
    {
        QList<QImage> images;
        for (int i = 0; i < std::min(pages, 4); ++i)
            images << vtest::MutoolRender(dir, pdf, i, 24, 0, true);
        return images;
    }

    // Opens a copy of the corpus file the test is given, saved once as the program writes it;
    // empty, with the reason in `skip`, when the file cannot be judged here.
    QString OpenCopy(CVorelPDFDoc& doc, std::string* skip)
    {
        const vtest::RealFile real = vtest::RealCorpusFile(QString::fromStdString(GetParam()));
        const QString copy = dir.filePath("copy.pdf");
        if (real.path.isEmpty() || !QFile::copy(real.path, copy)) {
            ADD_FAILURE() << GetParam() << " is not in the corpus";
            return {};
        }
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        doc.SetPrompts(std::make_unique<ScriptedPrompts>(std::make_shared<ScriptedPrompts::Record>()));
        if (!doc.OnOpenDocument(copy)) {
            *skip = "does not open without a password";
            return {};
        }
        if (doc.GetPageCount() < 2) {
            *skip = "one page: a document keeps at least one";
            return {};
        }
        EXPECT_EQ(doc.Save(), 1);
        return copy;
    }
    // Every page drawn again as `drawn` showed it.
    void ExpectDrawnAs(const QList<QImage>& drawn, const QString& pdf, int pages, const char* what)
    {
        const QList<QImage> again = Drawn(pdf, pages);
        ASSERT_EQ(again.size(), drawn.size()) << what;
        for (int i = 0; i < drawn.size(); ++i)
            EXPECT_LE(vtest::CompareImages(drawn[i], again[i], 0).maxDiff, 2) << what << ", page " << i + 1;
    }

    TestApp app;
    QTemporaryDir dir;
};

TEST_P(PageOperationsOnRealFiles, DeleteAndItsUndoKeepEveryTargetAndPixel)
{
    CVorelPDFDoc doc;
    std::string skip;
    const QString copy = OpenCopy(doc, &skip);
    if (copy.isEmpty())
        GTEST_SKIP() << skip;
    const int pages = doc.GetPageCount();
    const QStringList original = vtest::PdfTargets(copy);
    const QList<QImage> drawn = Drawn(copy, pages);
    auto saved = [&] {
        EXPECT_EQ(doc.Save(), 1);
        EXPECT_TRUE(QpdfCheckOk(copy));
        return vtest::PdfTargets(copy);
    };

    ASSERT_EQ(doc.DeletePages(pages / 2, 1), 1);
    const QStringList deleted = saved();
    EXPECT_EQ(PagesOutsideTheTree(copy), 0) << "the deleted page is still written";
    for (const QString& line : deleted) {
        EXPECT_TRUE(original.contains(line) || line.endsWith(" -> -"))
            << line.toStdString() << " is new after the delete";
    }
    doc.GetUndoManager()->Undo(); // after the save
    EXPECT_EQ(saved().join('\n').toStdString(), original.join('\n').toStdString());
    ExpectDrawnAs(drawn, copy, pages, "delete undone");
    doc.GetUndoManager()->Redo();
    EXPECT_EQ(saved().join('\n').toStdString(), deleted.join('\n').toStdString());
}

// A page replaced by the file's own first page (read as another document): the old page leaves the
// file, and undo after a save gives every target and pixel back.
TEST_P(PageOperationsOnRealFiles, ReplaceAndItsUndoKeepEveryTargetAndPixel)
{
    CVorelPDFDoc doc;
    std::string skip;
    const QString copy = OpenCopy(doc, &skip);
    if (copy.isEmpty())
        GTEST_SKIP() << skip;
    const int pages = doc.GetPageCount();
    const QString original = vtest::PdfTargets(copy).join('\n');
    const QList<QImage> drawn = Drawn(copy, pages);
    auto expectAsOriginal = [&](const char* what) {
        EXPECT_EQ(doc.Save(), 1);
        EXPECT_TRUE(QpdfCheckOk(copy)) << what;
        EXPECT_EQ(vtest::PdfTargets(copy).join('\n').toStdString(), original.toStdString()) << what;
        ExpectDrawnAs(drawn, copy, pages, what);
    };

    EngineDocumentRef source(PDSDK_NewDocument());
    ASSERT_EQ(source->Load(copy, 0), 0);
    ASSERT_EQ(doc.ReplacePages(pages / 2, source.get(), {0}), 1);
    source.reset();
    ASSERT_EQ(doc.Save(), 1);
    EXPECT_TRUE(QpdfCheckOk(copy));
    EXPECT_EQ(PagesOutsideTheTree(copy), 0) << "the replaced page is still written";
    doc.GetUndoManager()->Undo();
    expectAsOriginal("replace undone");
}

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(PageOperationsOnRealFiles);
INSTANTIATE_TEST_SUITE_P(Real, PageOperationsOnRealFiles, ::testing::ValuesIn(vtest::RealCorpusNames()),
                         vtest::RealCorpusParamName());

} // namespace
