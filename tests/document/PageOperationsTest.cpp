// Page operations of a document with their observer notices, undo and redo, checked against the file qpdf reads
// back after a save.
#include "DocTestSupport.h"

#include "app/UndoManager.h"
#include "document/VorelPDFDoc.h"
#include "engine/EngineHandles.h"
#include "engine/PdfEngine.h"
#include "engine/PdfPageOrganizer.h"
#include "platform/Rounding.h"
#include "tests/common/ForwardingDocument.h"
#include "tests/common/PdfTargets.h"
#include "tests/common/ProcessRun.h"
#include "tests/common/RealCorpus.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

using namespace doctest;

namespace {

// Records every notice as text, in order.
class RecordingObserver : public IPDFDocObserver {
public:
    QStringList log;
    static QString List(const std::vector<int>& v)
    {
        QStringList s;
        for (int i : v)
            s << QString::number(i);
        return s.join(',');
    }
    void OnBeforeInsertPages(IDocServices*, int i, int n) override { log << QString("B-ins %1 %2").arg(i).arg(n); }
    void OnAfterInsertPages(IDocServices*, int i, int n) override { log << QString("A-ins %1 %2").arg(i).arg(n); }
    void OnBeforeDeletePages(IDocServices*, int i, int n) override { log << QString("B-del %1 %2").arg(i).arg(n); }
    void OnAfterDeletePages(IDocServices*, int i, int n) override { log << QString("A-del %1 %2").arg(i).arg(n); }
    void OnBeforeReplacePages(IDocServices*, int i, IPdfEngineDocument*, const std::vector<int>& p) override
    {
        log << QString("B-rep %1 %2").arg(i).arg(List(p));
    }
    void OnAfterReplacePages(IDocServices*, int i, IPdfEngineDocument*, const std::vector<int>& p) override
    {
        log << QString("A-rep %1 %2").arg(i).arg(List(p));
    }
    void OnBeforeExtractPages(IDocServices*, const std::vector<int>& p, IPdfEngineDocument*) override
    {
        log << QString("B-ext %1").arg(List(p));
    }
    void OnAfterExtractPages(IDocServices*, const std::vector<int>& p, IPdfEngineDocument*) override
    {
        log << QString("A-ext %1").arg(List(p));
    }
    void OnPageOperationRefused(IDocServices*) override { log << QString("refused"); }
    void OnBeforeRotatePage(IDocServices*, int p, int r) override { log << QString("B-rot %1 %2").arg(p).arg(r); }
    void OnAfterRotatePage(IDocServices*, int p, int r) override { log << QString("A-rot %1 %2").arg(p).arg(r); }
    void OnBeforeMovePages(IDocServices*, int d, const std::vector<int>& p) override
    {
        log << QString("B-mov %1 %2").arg(d).arg(List(p));
    }
    void OnAfterMovePages(IDocServices*, int d, const std::vector<int>& p) override
    {
        log << QString("A-mov %1 %2").arg(d).arg(List(p));
    }
};

// An organiser that refuses every change, as an engine does that fails inside the library.
class RefusingOrganizer : public IPdfEnginePageOrganizer {
public:
    void Release() override { delete this; }
    int DeletePages(int, int) override { return 0; }
    int InsertPages(int, IPdfEngineDocument*, const int*, int) override { return 0; }
    int ReplacePages(int, int, IPdfEngineDocument*, const int*, int) override { return 0; }
    int ExtractPages(const int*, int, IPdfEngineDocument*) override { return 0; }
    int MovePages(int, const int*, int) override { return 0; }
    int SetRotation(int, int) override { return 0; }
    int SetFirstBox(int, const PdfRectF&) override { return 0; }
    int SetCropBox(int, const PdfRectF&) override { return 0; }
};

// A real document whose engine refuses every page change; it owns the document it forwards to.
class RefusingDocument : public vtest::ForwardingDocument {
public:
    explicit RefusingDocument(IPdfEngineDocument* doc) : ForwardingDocument(doc), owned_(doc) {}
    IPdfEnginePageOrganizer* GetPageOrganizer() override { return new RefusingOrganizer; }

private:
    EngineDocumentRef owned_;
};

class PageOperations : public ::testing::Test {
protected:
    void SetUp() override
    {
        PDF_LoadSDK();
        if (!HaveQpdf())
            GTEST_SKIP() << "qpdf is needed to make and read the fixtures";
        path = dir.filePath("five.pdf");
        MakePdf(path, 5); // widths 200 210 220 230 240
        doc = std::make_unique<CVorelPDFDoc>();
        auto p = std::make_unique<ScriptedPrompts>(record);
        prompts = p.get();
        doc->SetPrompts(std::move(p));
        ASSERT_TRUE(doc->OnOpenDocument(path));
        app.RegisterDocObserver(&observer);
    }
    void TearDown() override { app.RemoveDocObserver(&observer); }

    // Page widths as the engine sees them now.
    QList<int> Widths() { return Widths(*doc); }
    static QList<int> Widths(CVorelPDFDoc& of)
    {
        QList<int> w;
        IPdfEngineDocument* e = of.GetEngineDocument();
        for (int i = 0; i < e->GetPageCount(); ++i) {
            IPdfEnginePage* page = e->GetPage(i);
            w << RoundToInt(page->GetMediaBox().Width());
            page->Release();
        }
        return w;
    }
    // Page widths of the file after a save, as qpdf reads them.
    QList<int> SavedWidths()
    {
        EXPECT_EQ(doc->Save(), 1);
        EXPECT_TRUE(QpdfCheckOk(path));
        return QpdfPageWidths(path);
    }

    // A copy in the test's folder of a file of the real-world corpus (empty when it is missing).
    QString RealCopy(const QString& name, const QString& copy)
    {
        const vtest::RealFile real = vtest::RealCorpusFile(name);
        const QString to = dir.filePath(copy);
        return !real.path.isEmpty() && QFile::copy(real.path, to) ? to : QString();
    }

    TestApp app;
    QTemporaryDir dir;
    QString path;
    std::shared_ptr<ScriptedPrompts::Record> record = std::make_shared<ScriptedPrompts::Record>();
    ScriptedPrompts* prompts = nullptr;
    std::unique_ptr<CVorelPDFDoc> doc;
    RecordingObserver observer;
};

TEST_F(PageOperations, DeleteUndoRedoRestoreThePagesAndTellObservers)
{
    ASSERT_EQ(doc->DeletePages(1, 2), 1);
    EXPECT_EQ(Widths(), (QList<int>{200, 230, 240}));
    EXPECT_EQ(observer.log, (QStringList{"B-del 1 2", "A-del 1 2"}));
    CUndoManager* undo = doc->GetUndoManager();
    ASSERT_TRUE(undo->CanUndo());

    observer.log.clear();
    undo->Undo();
    EXPECT_EQ(Widths(), (QList<int>{200, 210, 220, 230, 240}));
    // The pages themselves come back.
    EXPECT_EQ(observer.log, (QStringList{"B-ins 1 2", "A-ins 1 2"}));
    EXPECT_EQ(SavedWidths(), (QList<int>{200, 210, 220, 230, 240}));

    undo->Redo();
    EXPECT_EQ(SavedWidths(), (QList<int>{200, 230, 240}));
}

TEST_F(PageOperations, InsertFromAnotherDocumentAndUndo)
{
    const QString other = dir.filePath("other.pdf");
    MakePdf(other, 3);
    IPdfEngineDocument* source = PDSDK_NewDocument();
    ASSERT_EQ(source->Load(other, 0), 0);
    ASSERT_EQ(doc->InsertPages(2, source, {2, 0}), 1);
    EXPECT_EQ(Widths(), (QList<int>{200, 210, 220, 200, 220, 230, 240}));
    EXPECT_EQ(doc->InsertPages(0, source, {}), 0); // an empty list does nothing
    source->Close(0);
    PDSDK_ReleaseDocument(source);

    observer.log.clear();
    doc->GetUndoManager()->Undo();
    EXPECT_EQ(observer.log, (QStringList{"B-del 2 2", "A-del 2 2"}));
    EXPECT_EQ(Widths(), (QList<int>{200, 210, 220, 230, 240}));
    doc->GetUndoManager()->Redo();
    EXPECT_EQ(SavedWidths(), (QList<int>{200, 210, 220, 200, 220, 230, 240}));
}

TEST_F(PageOperations, MovesOfScatteredAndBackwardListsAreExactAndReversible)
{
    const QList<int> original{200, 210, 220, 230, 240};
    const struct {
        int destination;
        std::vector<int> pages;
        QList<int> expected;
    } cases[] = {
        {5, {0, 3}, {210, 220, 240, 200, 230}}, // scattered, forwards to the end
        {0, {4, 2}, {240, 220, 200, 210, 230}}, // backwards, list order kept
        {2, {1, 3}, {200, 210, 230, 220, 240}}, // destination between the listed pages
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "to " << c.destination);
        ASSERT_EQ(doc->MovePages(c.destination, c.pages), 1);
        EXPECT_EQ(Widths(), c.expected);
        doc->GetUndoManager()->Undo();
        EXPECT_EQ(Widths(), original);
        doc->GetUndoManager()->Redo();
        EXPECT_EQ(Widths(), c.expected);
        doc->GetUndoManager()->Undo();
        EXPECT_EQ(Widths(), original);
    }
    EXPECT_EQ(doc->MovePages(1, {}), 0);
}

TEST_F(PageOperations, RotationIsSavedAndUndoneWithoutAPageView)
{
    ASSERT_EQ(doc->RotatePage(1, 1), 1);
    EXPECT_EQ(observer.log, (QStringList{"B-rot 1 1", "A-rot 1 1"}));
    doc->SetModified(1);
    EXPECT_EQ(doc->Save(), 1);
    EXPECT_EQ(doc->IsModified(), 0);
    EXPECT_TRUE(QpdfCheckOk(path));
    EXPECT_EQ(QpdfPageRotations(path), (QList<int>{0, 90, 0, 0, 0}));

    observer.log.clear();
    doc->GetUndoManager()->Undo();
    EXPECT_EQ(observer.log, (QStringList{"B-rot 1 0", "A-rot 1 0"})); // the rotation as it was before
    EXPECT_EQ(doc->Save(), 1);
    EXPECT_EQ(QpdfPageRotations(path), (QList<int>{0, 0, 0, 0, 0}));
}

TEST_F(PageOperations, OperationsWithoutAnEngineDocumentDoNothing)
{
    CVorelPDFDoc empty;
    observer.log.clear();
    EXPECT_EQ(empty.DeletePages(0, 1), 0);
    EXPECT_EQ(empty.RotatePage(0, 1), 0);
    EXPECT_EQ(empty.MovePages(0, {1}), 0);
    EXPECT_EQ(empty.Save(), 0);
    EXPECT_TRUE(observer.log.isEmpty());
}

// Operations on pages that do not exist change nothing, answer failure, tell no observer (a
// before-notice would be left without its after-notice) and leave no undo item.
TEST_F(PageOperations, RefusedOperationsAnswerFailureWithoutNoticeOrUndo)
{
    IPdfEngineDocument* source = PDSDK_NewDocument();
    ASSERT_EQ(source->CreateNew(100.f, 100.f, 1), 1);
    const struct {
        const char* name;
        std::function<int()> run;
    } cases[] = {
        {"delete past the end", [&] { return doc->DeletePages(7, 2); }},
        {"delete every page", [&] { return doc->DeletePages(0, 5); }},
        {"delete before the start", [&] { return doc->DeletePages(-1, 1); }},
        {"rotate a missing page", [&] { return doc->RotatePage(9, 1); }},
        {"move a missing page", [&] { return doc->MovePages(0, {12}); }},
        {"move a page twice",
         [&] {
             return doc->MovePages(0, {1, 1});
         }},
        {"move past the end", [&] { return doc->MovePages(6, {1}); }},
        {"insert a missing source page", [&] { return doc->InsertPages(1, source, {4}); }},
        {"replace past the end", [&] { return doc->ReplacePages(8, source, {0}); }},
        {"insert past the end", [&] { return doc->InsertPages(6, source, {0}); }},
    };
    for (const auto& c : cases) {
        observer.log.clear();
        EXPECT_EQ(c.run(), 0) << c.name;
        EXPECT_TRUE(observer.log.isEmpty()) << c.name << ": " << observer.log.join(", ").toStdString();
        EXPECT_FALSE(doc->GetUndoManager()->CanUndo()) << c.name;
        EXPECT_EQ(Widths(), (QList<int>{200, 210, 220, 230, 240})) << c.name;
    }
    PDSDK_ReleaseDocument(source);
}

// The engine refuses a change the document's own checks let through (its organiser refuses, or
// the real engine cannot take pages of a document of another kind): the before-notice has its
// pair in the refusal notice, the user is told that nothing changed, the pages stay as they were
// and nothing is left to undo.
TEST_F(PageOperations, AnEngineRefusalAfterTheBeforeNoticeIsAnnouncedAsItsPair)
{
    IPdfEngineDocument* engine = PDSDK_NewDocument();
    ASSERT_EQ(engine->Load(path, 0), kPdfLoadOk);
    CVorelPDFDoc refusing;
    ASSERT_EQ(refusing.AttachEngineDocument(new RefusingDocument(engine), QStringLiteral("five")), 1);
    refusing.SetPrompts(std::make_unique<ScriptedPrompts>(record));
    EngineDocumentRef source(PDSDK_NewDocument());
    ASSERT_EQ(source->CreateNew(100.f, 100.f, 1), 1);
    vtest::ForwardingDocument foreignSource(source.get());
    EngineDocumentRef target(PDSDK_NewDocument());
    ASSERT_EQ(target->CreateNew(100.f, 100.f, 1), 1);

    const struct {
        const char* name;
        CVorelPDFDoc* on;
        std::function<int(CVorelPDFDoc&)> run;
        QString before;
    } cases[] = {
        {"delete", &refusing, [](CVorelPDFDoc& d) { return d.DeletePages(1, 2); }, "B-del 1 2"},
        {"insert", &refusing, [&](CVorelPDFDoc& d) { return d.InsertPages(1, source.get(), {0}); }, "B-ins 1 1"},
        {"replace", &refusing, [&](CVorelPDFDoc& d) { return d.ReplacePages(1, source.get(), {0}); }, "B-rep 1 0"},
        {"move", &refusing, [](CVorelPDFDoc& d) { return d.MovePages(0, {3}); }, "B-mov 0 3"},
        {"rotate", &refusing, [](CVorelPDFDoc& d) { return d.RotatePage(2, 1); }, "B-rot 2 1"},
        {"extract", &refusing, [&](CVorelPDFDoc& d) { return d.ExtractPages({1}, target.get()); }, "B-ext 1"},
        {"insert from another kind", doc.get(), [&](CVorelPDFDoc& d) { return d.InsertPages(1, &foreignSource, {0}); },
         "B-ins 1 1"},
        {"replace by another kind", doc.get(), [&](CVorelPDFDoc& d) { return d.ReplacePages(1, &foreignSource, {0}); },
         "B-rep 1 0"},
    };
    for (const auto& c : cases) {
        observer.log.clear();
        record->pagesNotChanged = 0;
        EXPECT_EQ(c.run(*c.on), 0) << c.name;
        EXPECT_EQ(observer.log.join(", ").toStdString(), (c.before + ", refused").toStdString()) << c.name;
        EXPECT_EQ(record->pagesNotChanged, 1) << c.name;
        EXPECT_FALSE(c.on->GetUndoManager()->CanUndo()) << c.name;
        EXPECT_EQ(Widths(*c.on), (QList<int>{200, 210, 220, 230, 240})) << c.name;
    }
    EXPECT_EQ(target->GetPageCount(), 1);
}

} // namespace

// A LaTeX form (outline entries over named destinations, text, check box, choice and radio
// fields on its second page): every page operation and its undo, each saved and judged by qpdf.
TEST_F(PageOperations, RealFormKeepsEveryTargetThroughDeleteReplaceAndTheirUndo)
{
    const QString form = RealCopy("own-sources/form-pdftex.pdf", "form.pdf");
    ASSERT_FALSE(form.isEmpty());
    const QStringList original = vtest::PdfTargets(form);
    ASSERT_TRUE(original.contains("outline Applicant -> 1")) << original.join('|').toStdString();
    ASSERT_TRUE(original.contains("field city=Leeds @ 1")) << original.join('|').toStdString();

    CVorelPDFDoc formDoc;
    ASSERT_TRUE(formDoc.OnOpenDocument(form));
    CUndoManager* undo = formDoc.GetUndoManager();
    auto saved = [&] {
        EXPECT_EQ(formDoc.Save(), 1);
        EXPECT_TRUE(QpdfCheckOk(form));
        return vtest::PdfTargets(form).join('|').toStdString();
    };
    // The form's page leaves: its fields leave the form and the file, the outline entry that led
    // to it keeps its title and leads nowhere, the other still leads to its page.
    const QStringList deleted{"outline Applicant -> -", "outline Notes -> 2", "link Application#0 -> -",
                              "link Application#1 -> 2", "link 2#0 -> -"};
    ASSERT_EQ(formDoc.DeletePages(1, 1), 1);
    EXPECT_EQ(saved(), deleted.join('|').toStdString());
    // Nothing reachable only through the page is written: no field of it, no value.
    const QString objects = vtest::RunTool("qpdf", {"--json=1", "--json-key=objects", form}).out;
    EXPECT_TRUE(objects.contains("Notes"));
    EXPECT_FALSE(objects.contains("fullname"));
    EXPECT_FALSE(objects.contains("Leeds"));
    // Undo after the save gives back the page itself: every target and value as before.
    undo->Undo();
    EXPECT_EQ(saved(), original.join('|').toStdString());
    undo->Redo();
    EXPECT_EQ(saved(), deleted.join('|').toStdString());
    undo->Undo();
    EXPECT_EQ(saved(), original.join('|').toStdString());

    // Replaced by a page of another file: what led to the old page leads to the new one.
    const QString other = dir.filePath("other.pdf");
    MakePdf(other, 1);
    EngineDocumentRef source(PDSDK_NewDocument());
    ASSERT_EQ(source->Load(other, 0), 0);
    ASSERT_EQ(formDoc.ReplacePages(1, source.get(), {0}), 1);
    const std::string replaced = saved();
    // (The new page has no words: "#2" names it by its place.)
    EXPECT_EQ(replaced, "outline Applicant -> #2|outline Notes -> 2|link Application#0 -> #2|"
                        "link Application#1 -> 2|link 2#0 -> #2");
    undo->Undo();
    EXPECT_EQ(saved(), original.join('|').toStdString());
}

// Targets a reader meets in files made by hand: a link that names its page by number, an outline
// entry over a name defined twice, a radio group and a text field whose widgets lie on two pages.
// The middle page is deleted, saved, undone and saved again; the file is then put into itself.
TEST_F(PageOperations, HandMadeTargetsFollowTheirPagesThroughDeleteUndoAndInsertIntoItself)
{
    auto page = [](int contents, const QByteArray& annots) {
        return "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /Font << /F1 9 0 R >> >> "
               "/Contents " +
               QByteArray::number(contents) + " 0 R /Annots [" + annots + "] >>";
    };
    auto text = [](const QByteArray& word) {
        const QByteArray content = "BT /F1 24 Tf 20 100 Td (" + word + ") Tj ET";
        return "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream";
    };
    const QString made = dir.filePath("made.pdf");
    ASSERT_FALSE(
        vtest::WriteTestFile(made, vtest::RawPdf({
                                       "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [10 0 R 13 0 R] >> "
                                       "/Outlines 18 0 R /Names << /Dests << /Names [(dup) [4 0 R /Fit] (dup) "
                                       "[5 0 R /Fit]] >> >> >>",
                                       "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
                                       page(6, "11 0 R 15 0 R"),
                                       page(7, "12 0 R 14 0 R"),
                                       page(8, "16 0 R 17 0 R"),
                                       text("First"),
                                       text("Second"),
                                       text("Third"),
                                       "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
                                       "<< /FT /Btn /Ff 49152 /T (r) /V /b /Kids [11 0 R 12 0 R] >>",
                                       "<< /Type /Annot /Subtype /Widget /Parent 10 0 R /P 3 0 R "
                                       "/Rect [10 10 30 30] /AS /Off >>",
                                       "<< /Type /Annot /Subtype /Widget /Parent 10 0 R /P 4 0 R "
                                       "/Rect [10 10 30 30] /AS /b >>",
                                       "<< /FT /Tx /T (t) /V (kept) /Kids [14 0 R 16 0 R] >>",
                                       "<< /Type /Annot /Subtype /Widget /Parent 13 0 R /P 4 0 R "
                                       "/Rect [10 40 100 60] >>",
                                       "<< /Type /Annot /Subtype /Link /Rect [0 150 50 190] /Dest [2 /Fit] >>",
                                       "<< /Type /Annot /Subtype /Widget /Parent 13 0 R /P 5 0 R "
                                       "/Rect [10 40 100 60] >>",
                                       "<< /Type /Annot /Subtype /Link /Rect [0 150 50 190] /Dest [4 0 R /Fit] >>",
                                       "<< /Type /Outlines /First 19 0 R /Last 19 0 R /Count 1 >>",
                                       "<< /Title (Dup) /Parent 18 0 R /Dest (dup) >>",
                                   }))
            .isEmpty());
    const QString original = vtest::PdfTargets(made).join('|');
    ASSERT_EQ(original.toStdString(), "outline Dup -> Second|link First#0 -> Third|link Third#0 -> Second|"
                                      "field r=/b @ First|field r=/b @ Second|field t=kept @ Second|"
                                      "field t=kept @ Third");

    CVorelPDFDoc madeDoc;
    ASSERT_TRUE(madeDoc.OnOpenDocument(made));
    CUndoManager* undo = madeDoc.GetUndoManager();
    auto saved = [&] {
        EXPECT_EQ(madeDoc.Save(), 1);
        EXPECT_TRUE(QpdfCheckOk(made));
        return vtest::PdfTargets(made).join('|').toStdString();
    };
    ASSERT_EQ(madeDoc.DeletePages(1, 1), 1);
    // The page number became the page itself; the name's other definition holds; each field keeps
    // the widget of the page that stays, and its value.
    const std::string deleted = "outline Dup -> Third|link First#0 -> Third|link Third#0 -> -|"
                                "field r=/b @ First|field t=kept @ Third";
    EXPECT_EQ(saved(), deleted);
    undo->Undo();
    EXPECT_EQ(saved(), original.toStdString());
    undo->Redo();
    EXPECT_EQ(saved(), deleted);
    undo->Undo();

    // Its own pages inserted into itself, and taken out again by undo.
    ASSERT_EQ(madeDoc.InsertPages(3, madeDoc.GetEngineDocument(), {0, 2}), 1);
    EXPECT_EQ(madeDoc.GetPageCount(), 5);
    const std::string inserted = saved();
    EXPECT_EQ(QpdfPageWidths(made).size(), 5);
    EXPECT_TRUE(QString::fromStdString(inserted).startsWith(original)) << inserted;
    undo->Undo();
    EXPECT_EQ(saved(), original.toStdString());
}

// A real LaTeX form inserted into a copy of itself: both use the same destination names
// ("section.1" ...) and field names. The inserted pages' links lead to the inserted pages, their
// fields take names of their own and keep their values, the pages keep their labels; undo takes
// all of it out again.
TEST_F(PageOperations, InsertedRealFormBringsItsOwnDestinationsFieldsAndLabels)
{
    const QString form = RealCopy("own-sources/form-pdftex.pdf", "form.pdf");
    ASSERT_FALSE(form.isEmpty());
    const QString original = vtest::PdfTargets(form, true).join('|');
    ASSERT_EQ(vtest::QpdfPageLabels(form), (QStringList{"r1", "D1", "D2"}));

    CVorelPDFDoc formDoc;
    ASSERT_TRUE(formDoc.OnOpenDocument(form));
    EngineDocumentRef source(PDSDK_NewDocument());
    ASSERT_EQ(source->Load(vtest::RealCorpusFile("own-sources/form-pdftex.pdf").path, 0), 0);
    ASSERT_EQ(formDoc.InsertPages(3, source.get(), {0, 1, 2}), 1);
    ASSERT_EQ(formDoc.Save(), 1);
    EXPECT_TRUE(QpdfCheckOk(form));
    const QString inserted = vtest::PdfTargets(form, true).join('|');
    // The host's own targets first, as they were; then the inserted pages' links, into themselves.
    EXPECT_TRUE(inserted.startsWith(original.section("|field", 0, 0) +
                                    "|link #4#0 -> #5|link #4#1 -> #6|link #5#0 -> #6|link #6#0 -> #5|"))
        << inserted.toStdString();
    EXPECT_TRUE(inserted.contains("field city=Leeds @ #2")) << inserted.toStdString();
    EXPECT_TRUE(inserted.contains("field city+1=Leeds @ #5")) << inserted.toStdString();
    EXPECT_TRUE(inserted.contains("field member+1=/Yes @ #5")) << inserted.toStdString();
    // The radio buttons the source grouped by their one name keep one (new) name.
    EXPECT_EQ(inserted.count("field contact+1="), 2) << inserted.toStdString();
    EXPECT_EQ(vtest::QpdfPageLabels(form), (QStringList{"r1", "D1", "D2", "r1", "D1", "D2"}));

    formDoc.GetUndoManager()->Undo();
    ASSERT_EQ(formDoc.Save(), 1);
    EXPECT_EQ(vtest::PdfTargets(form, true).join('|').toStdString(), original.toStdString());
    EXPECT_EQ(vtest::QpdfPageLabels(form), (QStringList{"r1", "D1", "D2"}));
    formDoc.GetUndoManager()->Redo();
    ASSERT_EQ(formDoc.Save(), 1);
    EXPECT_EQ(vtest::PdfTargets(form, true).join('|').toStdString(), inserted.toStdString());
}

// Labels stay with their pages when pages are deleted or moved, and come back with undo.
TEST_F(PageOperations, PageLabelsFollowTheirPages)
{
    const QString form = RealCopy("own-sources/form-pdftex.pdf", "form.pdf");
    ASSERT_FALSE(form.isEmpty());
    CVorelPDFDoc formDoc;
    ASSERT_TRUE(formDoc.OnOpenDocument(form));
    auto labels = [&] {
        EXPECT_EQ(formDoc.Save(), 1);
        return vtest::QpdfPageLabels(form);
    };
    ASSERT_EQ(formDoc.DeletePages(0, 1), 1);
    EXPECT_EQ(labels(), (QStringList{"D1", "D2"}));
    formDoc.GetUndoManager()->Undo();
    EXPECT_EQ(labels(), (QStringList{"r1", "D1", "D2"}));
    ASSERT_EQ(formDoc.MovePages(0, {2}), 1);
    EXPECT_EQ(labels(), (QStringList{"D2", "r1", "D1"}));
    ASSERT_EQ(formDoc.MovePages(3, {0, 1}), 1);
    EXPECT_EQ(labels(), (QStringList{"D1", "D2", "r1"}));
    formDoc.GetUndoManager()->Undo();
    formDoc.GetUndoManager()->Undo();
    EXPECT_EQ(labels(), (QStringList{"r1", "D1", "D2"}));
}

// A layered drawing inserted into a copy of itself: its layers join the document's, each with its
// state, so the inserted pages draw as the source's (the hidden layer hidden); undo takes them out.
TEST_F(PageOperations, InsertedLayersJoinTheDocumentsWithTheirState)
{
    const QString layered = RealCopy("own-sources/layers-pdftex.pdf", "layered.pdf");
    ASSERT_FALSE(layered.isEmpty());
    auto layerCounts = [&] {
        const QJsonObject objects =
            QJsonDocument::fromJson(vtest::RunTool("qpdf", {"--json=1", "--json-key=objects", layered}).out.toUtf8())
                .object()
                .value("objects")
                .toObject();
        auto resolve = [&](QJsonValue v) { return v.isString() ? objects.value(v.toString()) : v; };
        const QJsonObject root = resolve(objects.value("trailer").toObject().value("/Root")).toObject();
        const QJsonObject properties = resolve(root.value("/OCProperties")).toObject();
        const QJsonObject config = resolve(properties.value("/D")).toObject();
        return QString("%1 layers, %2 off")
            .arg(resolve(properties.value("/OCGs")).toArray().size())
            .arg(resolve(config.value("/OFF")).toArray().size());
    };
    ASSERT_EQ(layerCounts(), "2 layers, 1 off");
    CVorelPDFDoc doc2;
    ASSERT_TRUE(doc2.OnOpenDocument(layered));
    const int pages = doc2.GetPageCount();
    EngineDocumentRef source(PDSDK_NewDocument());
    ASSERT_EQ(source->Load(vtest::RealCorpusFile("own-sources/layers-pdftex.pdf").path, 0), 0);
    ASSERT_EQ(doc2.InsertPages(pages, source.get(), {0}), 1);
    ASSERT_EQ(doc2.Save(), 1);
    EXPECT_TRUE(QpdfCheckOk(layered));
    EXPECT_EQ(layerCounts(), "4 layers, 2 off");
    const QImage own = vtest::MutoolRender(dir, layered, 0, 36);
    const QImage copy = vtest::MutoolRender(dir, layered, pages, 36);
    ASSERT_FALSE(own.isNull());
    EXPECT_LE(vtest::CompareImages(own, copy, 8).maxDiff, 8) << "the inserted page draws as its source";
    doc2.GetUndoManager()->Undo();
    ASSERT_EQ(doc2.Save(), 1);
    EXPECT_EQ(layerCounts(), "2 layers, 1 off");
}
