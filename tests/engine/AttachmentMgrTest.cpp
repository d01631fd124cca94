// Embedded files in the engine, judged on the saved file by qpdf.
#include "engine/PdfAttachments.h"

#include "tests/common/TestSupport.h"
#include "tests/engine/EngineTestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

using etest::Ptr;

class AttachmentMgrTest : public etest::EngineTest {
protected:
    QString WriteFile(const QString& name, const QByteArray& bytes) { return vtest::WriteTestFile(Path(name), bytes); }
    QStringList Names(IPdfEngineAttachmentMgr* m)
    {
        QStringList out;
        for (int i = 0; i < m->GetCount(1); ++i)
            out << m->GetName(i);
        return out;
    }
    // The names qpdf lists, sorted.
    static QStringList Listed(const QString& path)
    {
        QStringList names = vtest::QpdfAttachmentNames(path);
        names.sort();
        return names;
    }
};

TEST_F(AttachmentMgrTest, AddDescribeDeleteAndRestoreReachTheSavedFile)
{
    auto doc = Open(MakePdf("one.pdf", {"S1"}));
    ASSERT_TRUE(doc);
    Ptr<IPdfEngineAttachmentMgr> m(PDSDK_CreateAttachmentMgr(doc.get()));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->GetCount(1), 0);

    const QByteArray binary("\x00\x01\x02\x7f zz", 8); // qpdf prints it back as text
    EXPECT_EQ(m->Add(WriteFile("b.bin", binary), {}, "D:20240102030405Z", "D:20240506070809Z"), 0);
    EXPECT_EQ(m->Add(WriteFile("a.txt", "hello"), {}, {}, {}), 0); // sorted before b.bin
    EXPECT_EQ(m->Add(Path("missing.txt"), {}, {}, {}), -1);
    EXPECT_EQ(Names(m.get()), QStringList({"a.txt", "b.bin"}));
    EXPECT_EQ(m->GetSize(1), 8);
    EXPECT_EQ(m->GetDateText(1).left(16), "D:20240506070809"); // the modification date
    EXPECT_EQ(m->GetPageIndex(0), -1);
    QByteArray data;
    ASSERT_TRUE(m->GetData(1, &data));
    EXPECT_EQ(data, binary);

    EXPECT_TRUE(m->SetDescription(0, QString::fromUtf8("notes é")));
    EXPECT_EQ(m->GetDescription(0), QString::fromUtf8("notes é"));
    const int bId = m->GetId(1);
    ASSERT_TRUE(m->Delete(1));
    EXPECT_EQ(Names(m.get()), QStringList({"a.txt"}));
    EXPECT_TRUE(doc->IsDirty());

    const QString out = SaveChecked(doc.get(), "out.pdf");
    EXPECT_EQ(Listed(out), QStringList({"a.txt"}));
    const auto view = etest::ReadWithQpdf(out);
    const QString json = QString::fromUtf8(QJsonDocument(view.objects).toJson());
    EXPECT_TRUE(json.contains("notes")) << "the description is stored as /Desc";

    // Undo of the delete: the same file comes back in its sorted place.
    EXPECT_EQ(m->Restore(bId), 1);
    EXPECT_EQ(m->Restore(bId), -1); // already back
    const QString again = SaveChecked(doc.get(), "again.pdf");
    EXPECT_EQ(Listed(again), QStringList({"a.txt", "b.bin"}));
    const auto shown = vtest::RunTool("qpdf", {"--show-attachment=b.bin", again});
    EXPECT_EQ(shown.out.toLatin1(), binary);
}

TEST_F(AttachmentMgrTest, NestedLoopingAndHostileTreesAreReadSafely)
{
    // Kids: one leaf lists "../../x" and "/etc/passwd" (declaring 1 GB), the other an empty name;
    // the second kid points back at the root.
    auto stream = [](const QByteArray& extra, const QByteArray& data) {
        return "<< /Type /EmbeddedFile /Length " + QByteArray::number(data.size()) + extra + " >>\nstream\n" + data +
               "\nendstream";
    };
    const QByteArray pdf = etest::BuildPdf({
        "<< /Type /Catalog /Pages 2 0 R /Names << /EmbeddedFiles 4 0 R >> >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
        "<< /Kids [5 0 R 6 0 R 4 0 R] >>",
        "<< /Limits [(../../x) (/etc/passwd)] /Names [(../../x) 7 0 R (/etc/passwd) 8 0 R] >>",
        "<< /Kids [4 0 R] /Names [() 9 0 R] >>",
        "<< /Type /Filespec /F (../../x) /UF (../../x) /EF << /F 10 0 R >> >>",
        "<< /Type /Filespec /F (/etc/passwd) /EF << /F 11 0 R >> >>",
        "<< /Type /Filespec /EF << /F 10 0 R >> >>",
        stream("", "evil"),
        stream(" /Params << /Size 1073741824 >>", "tiny"),
    });
    const QString path = Path("hostile.pdf");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(pdf);
    f.close();
    AllowMessages();
    auto doc = Open(path);
    ASSERT_TRUE(doc);
    Ptr<IPdfEngineAttachmentMgr> m(PDSDK_CreateAttachmentMgr(doc.get()));
    ASSERT_TRUE(m);
    ASSERT_EQ(m->GetCount(1), 3);
    // Sorted by key: "", "../../x", "/etc/passwd"; names come raw from the file.
    EXPECT_EQ(Names(m.get()), QStringList({"", "../../x", "/etc/passwd"}));
    EXPECT_EQ(m->GetSize(2), 1073741824); // what it declares, for showing
    QByteArray data;
    ASSERT_TRUE(m->GetData(2, &data));
    EXPECT_EQ(data, "tiny"); // what it holds
}

} // namespace
