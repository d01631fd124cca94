// Bookmark editing in the engine, judged on the saved file by mutool and qpdf.
#include "engine/PdfOutline.h"

#include "tests/common/TestSupport.h"
#include "tests/engine/EngineTestSupport.h"

#include <QFile>
#include <QJsonArray>

namespace {

using etest::Ptr;

class OutlineEditTest : public etest::EngineTest {
protected:
    // The outline as mutool prints it: one line per item, indented by depth.
    QString Shown(const QString& path)
    {
        const auto r = vtest::RunTool("mutool", {"show", path, "outline"});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return r.out.trimmed();
    }
    QString Titles(IPdfEngineOutline* o, IPdfEngineBookmark* parent = nullptr)
    {
        QStringList parts;
        for (auto* b = o->GetFirstChild(parent); b; b = o->GetNextSibling(b)) {
            const QString kids = Titles(o, b);
            parts << b->GetTitle() + (kids.isEmpty() ? QString() : "(" + kids + ")");
        }
        return parts.join(' ');
    }
};

TEST_F(OutlineEditTest, InsertRenameMoveDeleteAndRestoreReachTheSavedFile)
{
    auto doc = Open(MakePdf("three.pdf", {"S1", "S2", "S3"}));
    ASSERT_TRUE(doc);
    Ptr<IPdfEngineOutline> o(doc->GetOutline());
    ASSERT_TRUE(o); // a file without bookmarks still gets an outline to add to
    EXPECT_EQ(o->GetFirstChild(nullptr), nullptr);

    IPdfEngineBookmark* a = o->Insert("A", nullptr, nullptr);
    IPdfEngineBookmark* c = o->Insert("C", nullptr, a);
    IPdfEngineBookmark* b = o->Insert("B", nullptr, a); // after A, before C
    IPdfEngineBookmark* a1 = o->Insert("A1", a, nullptr);
    ASSERT_TRUE(a && b && c && a1);
    EXPECT_EQ(Titles(o.get()), "A(A1) B C");
    EXPECT_TRUE(doc->IsDirty());

    EXPECT_TRUE(b->SetDestination({1, 1, 10, 250, 0, 0}, doc.get()));
    EXPECT_FALSE(c->SetDestination({7, 1, 0, 0, 0, 0}, doc.get())); // no such page
    EXPECT_TRUE(c->SetDestination({2, 1, 0, 300, 2, 0}, doc.get()));
    EXPECT_TRUE(a1->SetTitle(QString::fromUtf8("Résumé")));
    // Into its own subtree is refused and changes nothing.
    EXPECT_FALSE(o->Move(a, a1, nullptr));
    EXPECT_FALSE(o->Move(a, a, nullptr));
    EXPECT_EQ(Titles(o.get()), QString::fromUtf8("A(Résumé) B C"));

    EXPECT_TRUE(o->Move(c, a, a1));       // C becomes A's second child
    EXPECT_TRUE(o->Move(a1, nullptr, b)); // A1 to the top level after B
    EXPECT_EQ(Titles(o.get()), QString::fromUtf8("A(C) B Résumé"));

    // A deleted subtree keeps its dictionaries and comes back where it was.
    EXPECT_TRUE(o->Delete(a));
    EXPECT_EQ(Titles(o.get()), QString::fromUtf8("B Résumé"));
    EXPECT_EQ(o->FindById(a->GetId()), a);
    const QString deleted = SaveChecked(doc.get(), "deleted.pdf");
    EXPECT_FALSE(Shown(deleted).contains("\"A\""));
    EXPECT_TRUE(o->MoveBefore(a, nullptr, b));
    EXPECT_EQ(Titles(o.get()), QString::fromUtf8("A(C) B Résumé"));

    const QString out = SaveChecked(doc.get(), "out.pdf");
    const QStringList lines = Shown(out).split('\n');
    ASSERT_EQ(lines.size(), 4) << Shown(out).toStdString();
    EXPECT_TRUE(lines[0].contains("\"A\"")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains("\"C\"") && lines[1].contains("#page=3&zoom=200,0,0")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].contains("\"B\"") && lines[2].contains("#page=2&zoom=") && lines[2].endsWith(",10,50"))
        << lines[2].toStdString();
    EXPECT_TRUE(lines[3].contains(QString::fromUtf8("\"Résumé\""))) << lines[3].toStdString();
    EXPECT_GT(lines[1].indexOf('"'), lines[0].indexOf('"')); // C is indented under A

    // Read back by the engine: same tree and destinations.
    auto again = Open(out);
    Ptr<IPdfEngineOutline> o2(again->GetOutline());
    EXPECT_EQ(Titles(o2.get()), QString::fromUtf8("A(C) B Résumé"));
    PdfDestination d;
    ASSERT_TRUE(o2->GetNextSibling(o2->GetFirstChild(nullptr))->GetDestination(&d));
    EXPECT_EQ(d.page, 1);
    EXPECT_FLOAT_EQ(d.left, 10);
    EXPECT_FLOAT_EQ(d.top, 250);
}

// An item moved keeps its own dictionary: colour, flags and action stay, and so does its number.
TEST_F(OutlineEditTest, MoveKeepsTheItemsDictionary)
{
    const QByteArray pdf = etest::BuildPdf({
        "<< /Type /Catalog /Pages 2 0 R /Outlines 4 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] >>",
        "<< /Type /Outlines /First 5 0 R /Last 6 0 R /Count 2 >>",
        "<< /Title (Red) /Parent 4 0 R /Next 6 0 R /C [1 0 0] /F 2 /A << /S /URI /URI (http://x.test/) >> >>",
        "<< /Title (Plain) /Parent 4 0 R /Prev 5 0 R >>",
    });
    QFile f(Path("colour.pdf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(pdf);
    f.close();
    auto doc = Open(f.fileName());
    Ptr<IPdfEngineOutline> o(doc->GetOutline());
    IPdfEngineBookmark* red = o->GetFirstChild(nullptr);
    IPdfEngineBookmark* plain = o->GetNextSibling(red);
    ASSERT_TRUE(o->Move(red, plain, nullptr));
    const auto view = etest::ReadWithQpdf(SaveChecked(doc.get(), "moved.pdf"));
    const QJsonObject item = view.Object("5 0 R");
    EXPECT_EQ(item["/Title"].toString(), "u:Red");
    EXPECT_EQ(item["/C"].toArray().size(), 3);
    EXPECT_EQ(item["/F"].toInt(), 2);
    EXPECT_EQ(item["/Parent"].toString(), "6 0 R");
    EXPECT_EQ(item["/A"].toObject()["/S"].toString(), "/URI");
    EXPECT_EQ(view.Object("6 0 R")["/First"].toString(), "5 0 R");
    EXPECT_EQ(view.Object("4 0 R")["/First"].toString(), "6 0 R");
    EXPECT_EQ(view.Object("4 0 R")["/Count"].toInt(), 2);
}

// Hostile outlines: loops end the walk, items of any title length load, missing pages give no page.
TEST_F(OutlineEditTest, LoopsLongTitlesAndMissingPagesLoad)
{
    const QByteArray longTitle(2000, 'x');
    const QByteArray pdf = etest::BuildPdf({
        "<< /Type /Catalog /Pages 2 0 R /Outlines 4 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] >>",
        "<< /Type /Outlines /First 5 0 R /Last 7 0 R >>",
        "<< /Title () /Parent 4 0 R /Next 6 0 R /First 5 0 R >>",
        "<< /Title (" + longTitle + ") /Parent 4 0 R /Next 7 0 R /Dest [99 0 R /XYZ 0 0 0] >>",
        "<< /Title (Loop) /Parent 4 0 R /Next 5 0 R >>",
    });
    QFile f(Path("loop.pdf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(pdf);
    f.close();
    AllowMessages();
    auto doc = Open(f.fileName());
    Ptr<IPdfEngineOutline> o(doc->GetOutline());
    ASSERT_TRUE(o);
    EXPECT_EQ(Titles(o.get()), " " + QString(longTitle) + " Loop");
    int page = 0;
    EXPECT_EQ(o->GetNextSibling(o->GetFirstChild(nullptr))->GetDestPage(&page), 0);
    EXPECT_EQ(page, -1);
}

} // namespace
