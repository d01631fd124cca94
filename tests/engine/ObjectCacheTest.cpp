// Page dictionaries read only for their sizes are given back to the library's cache; an object a
// change made or touched, or one somebody still holds, is never dropped (it could not be read again
// from the file as it is).

#include "engine/mupdf/MuObjectCache.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/EngineTestSupport.h"

#include "engine/PdfPageOrganizer.h"
#include "engine/mupdf/MuContext.h"
#include <QFile>
#include <QRegularExpression>
#include <vector>

using namespace etest;

namespace {

class ObjectCacheTest : public EngineTest {};

TEST_F(ObjectCacheTest, OnlyObjectsAsTheFileHasThemAreDropped)
{
    const QString path = MakePdf("three.pdf", {"One", "Two", "Three"});
    const QByteArray file = QFile::encodeName(path);
    fz_context* ctx = mu::Ctx();
    enum class Change { None, InPlace, HeldElsewhere, Made };
    const struct {
        const char* name;
        Change change;
        bool dropped;
    } cases[] = {
        {"read only", Change::None, true},
        {"changed in place", Change::InPlace, false},
        {"held by another reference", Change::HeldElsewhere, false},
        {"made in memory", Change::Made, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pdf_document* doc = nullptr;
        mu::Call(ctx, [&] { doc = pdf_open_document(ctx, file.constData()); });
        int num = 0;
        pdf_obj* held = nullptr;
        mu::Call(ctx, [&] {
            pdf_obj* page = pdf_lookup_page_obj(ctx, doc, 1);
            num = pdf_to_num(ctx, page);
            if (c.change == Change::InPlace)
                pdf_dict_put_int(ctx, page, PDF_NAME(Rotate), 90);
            if (c.change == Change::HeldElsewhere)
                held = pdf_keep_obj(ctx, pdf_resolve_indirect(ctx, page));
            if (c.change == Change::Made) {
                pdf_obj* made = pdf_add_new_dict(ctx, doc, 1);
                num = pdf_to_num(ctx, made);
                pdf_drop_obj(ctx, made);
            }
        });
        ASSERT_TRUE(mu::IsCached(ctx, doc, num));
        EXPECT_EQ(mu::DropIfUnchanged(ctx, doc, num), c.dropped);
        EXPECT_EQ(mu::IsCached(ctx, doc, num), !c.dropped);
        // Whatever was dropped reads again as the file has it; what was kept keeps its change.
        int rotate = -1;
        mu::Call(ctx, [&] { rotate = pdf_dict_get_int(ctx, pdf_lookup_page_obj(ctx, doc, 1), PDF_NAME(Rotate)); });
        EXPECT_EQ(rotate, c.change == Change::InPlace ? 90 : 0);
        pdf_drop_obj(ctx, held);
        pdf_drop_document(ctx, doc);
    }
}

// Every size of the document read (the pass that drops what it parsed), a page turned in place,
// every size read again, then saved: the second pass measures the turn, the turn is in the file, and
// every other page is as it was.
TEST_F(ObjectCacheTest, AnEditSurvivesTheSizePassIntoTheSavedFile)
{
    constexpr int kPages = 300, kTurned = 150;
    QStringList texts;
    for (int i = 1; i <= kPages; ++i)
        texts << QString("T%1").arg(i);
    const QString source = MakePdf("long.pdf", texts);
    for (const bool edit : {false, true}) {
        SCOPED_TRACE(edit ? "a page turned" : "nothing changed");
        DocPtr doc = Open(source);
        ASSERT_TRUE(doc);
        std::vector<float> w(kPages), h(kPages);
        // A first pass (the page view's) measures every page and gives the dictionaries back.
        ASSERT_EQ(doc->GetPageSizeRange(0, kPages, w.data(), h.data()), kPages);
        EXPECT_EQ(w[kTurned], 200);
        if (edit) {
            Ptr<IPdfEnginePageOrganizer> organizer(doc->GetPageOrganizer());
            ASSERT_TRUE(organizer);
            ASSERT_EQ(organizer->SetRotation(kTurned, 1), 1);
        }
        // The second (the thumbnails') sees the turn, not what the first measured.
        ASSERT_EQ(doc->GetPageSizeRange(0, kPages, w.data(), h.data()), kPages);
        EXPECT_EQ(w[kTurned], edit ? 300 : 200);
        EXPECT_EQ(w[kTurned + 1], 200);
        const QString out = SaveChecked(doc.get(), edit ? "turned.pdf" : "same.pdf");
        EXPECT_EQ(PageTexts(out), texts);
        // pdfinfo reads the saved file on its own: one turned page at most.
        const auto info = vtest::RunTool("pdfinfo", {"-f", "1", "-l", QString::number(kPages), out});
        ASSERT_EQ(info.exitCode, 0);
        const QRegularExpression turned(R"(Page +(\d+) rot: +90)");
        QStringList turnedPages;
        for (auto it = turned.globalMatch(info.out); it.hasNext();)
            turnedPages << it.next().captured(1);
        EXPECT_EQ(turnedPages, edit ? QStringList{QString::number(kTurned + 1)} : QStringList{});
    }
}

} // namespace
