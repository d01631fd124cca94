// The signature store: additions that move the files up by name, listings of exactly 1.pdf to
// 5.pdf, failures that leave the folder byte for byte as it was, and previews of stored files.
#include "tests/common/TestSupport.h"

#include "engine/PdfEngine.h"
#include "signatures/SignatureStore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class SignatureStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PDF_LoadSDK();
        ASSERT_TRUE(m_dir.isValid());
        m_folder = m_dir.filePath(QStringLiteral("PlaceSign"));
    }
    void TearDown() override { PDF_UnLoadSDK(); }

    // A picture whose width tells the signatures apart (the page is width x 72/96 points).
    static QImage Picture(int width)
    {
        QImage img(width, 40, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        QPainter(&img).fillRect(2, 2, width - 4, 36, Qt::black);
        return img;
    }
    // Stores files named `names`, each a real signature whose width encodes its name's number.
    void Seed(const QStringList& names)
    {
        for (const QString& name : names) {
            CSignatureStore scratch(m_dir.filePath(QStringLiteral("scratch")));
            QString error;
            const QString made = scratch.Add(Picture(96 + 8 * name.section('.', 0, 0).toInt()), &error);
            ASSERT_FALSE(made.isEmpty()) << error.toStdString();
            QDir().mkpath(m_folder);
            ASSERT_TRUE(QFile::rename(made, QDir(m_folder).filePath(name)));
        }
    }
    // Every entry of the folder (hidden ones too) with a digest of its bytes.
    QMap<QString, QByteArray> Snapshot() const
    {
        QMap<QString, QByteArray> out;
        QDirIterator it(m_folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            out[it.fileName()] = f.open(QIODevice::ReadOnly)
                                     ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                     : QByteArray("dir");
        }
        return out;
    }
    // The page width in points of a stored file, or -1.
    static float Width(const QString& path)
    {
        IPdfEngineDocument* doc = PDSDK_NewDocument();
        float w = -1;
        float h = 0;
        if (doc->Load(path, 0) == 0 && doc->GetPageCount() == 1)
            doc->GetPageSizes(1, &w, &h);
        doc->Close(0);
        PDSDK_ReleaseDocument(doc);
        return w;
    }
    static float WidthFor(int number) { return float(96 + 8 * number) * 72 / 96; }

    QTemporaryDir m_dir;
    QString m_folder;
};

TEST_F(SignatureStoreTest, AdditionsMoveTheNumberedFilesUp)
{
    struct Case {
        QStringList before;
        // Which old number each slot 1..5 holds afterwards (0: the new one, -1: empty).
        QList<int> after;
    };
    const QList<Case> cases = {
        {{}, {0, -1, -1, -1, -1}},
        {{"1.pdf", "2.pdf", "3.pdf", "4.pdf", "5.pdf"}, {0, 1, 2, 3, 4}},
        {{"1.pdf", "3.pdf"}, {0, 1, -1, 3, -1}},
        {{"2.pdf", "9.pdf", "6.pdf"}, {0, -1, 2, -1, -1}},
        {{"a.pdf", "10.pdf", "1.pdf"}, {0, 1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before.join(' ').toStdString());
        QDir(m_folder).removeRecursively();
        Seed(c.before);
        CSignatureStore store(m_folder);
        QString error;
        const QString added = store.Add(Picture(400), &error);
        ASSERT_EQ(added, QDir(m_folder).filePath(QStringLiteral("1.pdf"))) << error.toStdString();
        const CSignatureStore::Listing list = store.List();
        int expectedCount = 0;
        for (int slot = 0; slot < 5; ++slot) {
            const int from = c.after[slot];
            if (from < 0) {
                EXPECT_TRUE(list.files[size_t(slot)].isEmpty()) << slot;
                continue;
            }
            ++expectedCount;
            EXPECT_FLOAT_EQ(Width(list.files[size_t(slot)]), from == 0 ? 300.f : WidthFor(from)) << slot;
        }
        EXPECT_EQ(list.count, expectedCount);
        // Strays stay where they are; numbers past five are gone; no temporary file is left.
        for (const QString& name : QDir(m_folder).entryList(QDir::Files | QDir::Hidden)) {
            const int n = name.section('.', 0, 0).toInt();
            EXPECT_TRUE((n >= 1 && n <= 5) || name == "a.pdf" || name == "10.pdf") << name.toStdString();
        }
    }
}

TEST_F(SignatureStoreTest, ListingOpensExactlyTheFiveNamesAndIgnoresStrays)
{
    Seed({"a.pdf", "10.pdf", "signature.pdf", "7.pdf", "2.pdf"});
    QDir().mkpath(QDir(m_folder).filePath(QStringLiteral("3.pdf"))); // a directory, not a signature
    const CSignatureStore::Listing list = CSignatureStore(m_folder).List();
    EXPECT_EQ(list.count, 1);
    EXPECT_TRUE(list.files[0].isEmpty());
    EXPECT_TRUE(list.files[1].endsWith(QLatin1String("/2.pdf")));
    EXPECT_TRUE(list.files[2].isEmpty());
    EXPECT_TRUE(CSignatureStore(m_folder).Newest().isEmpty());
}

TEST_F(SignatureStoreTest, AFailedAdditionLeavesTheFolderByteIdenticalAndSaysWhy)
{
    struct Case {
        const char* name;
        CSignatureStore::FailAt at;
        QImage picture;
        bool directoryInTheWay;
    };
    const Case cases[] = {
        {"write fails", CSignatureStore::FailAt::Write, Picture(200), false},
        {"read-back fails", CSignatureStore::FailAt::ReadBack, Picture(200), false},
        {"a move fails", CSignatureStore::FailAt::Move, Picture(200), false},
        {"directory named 3.pdf", CSignatureStore::FailAt::Nothing, Picture(200), true},
        {"empty picture", CSignatureStore::FailAt::Nothing, QImage(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(m_folder).removeRecursively();
        Seed({"1.pdf", "2.pdf", "4.pdf", "5.pdf"});
        if (c.directoryInTheWay)
            QDir().mkpath(QDir(m_folder).filePath(QStringLiteral("3.pdf")));
        const auto before = Snapshot();
        CSignatureStore store(m_folder);
        store.InjectFailureForTesting(c.at);
        QString error;
        EXPECT_TRUE(store.Add(c.picture, &error).isEmpty());
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(Snapshot(), before);
    }
}

TEST_F(SignatureStoreTest, NothingIsWrittenOutsideTheStore)
{
    QTemporaryDir tmp;
    const QByteArray oldTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", tmp.path().toUtf8());
    QString error;
    EXPECT_FALSE(CSignatureStore(m_folder).Add(Picture(120), &error).isEmpty()) << error.toStdString();
    qputenv("TMPDIR", oldTmp);
    EXPECT_TRUE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(SignatureStoreTest, BrokenStoreFilesGiveNoPreview)
{
    QDir().mkpath(m_folder);
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"not a PDF", "hello"},
        {"truncated", "%PDF-1.7\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R"},
        {"no page",
         "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n2 0 obj<</Type/Pages/Kids[]/Count 0>>endobj\n"
         "trailer<</Root 1 0 R>>\n%%EOF\n"},
    };
    for (const Case& c : cases) {
        const QString path = QDir(m_folder).filePath(QStringLiteral("1.pdf"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        EXPECT_EQ(RenderSignaturePreview(path, 180, 80), nullptr) << c.name;
    }
    Seed({"2.pdf"});
    const EngineRef<IPdfEngineBitmap> preview =
        RenderSignaturePreview(QDir(m_folder).filePath(QStringLiteral("2.pdf")), 180, 80);
    ASSERT_NE(preview, nullptr);
    const QImage img = preview->ToImage();
    // Dark ink in the middle, a clear ground at the corners.
    EXPECT_LT(qGray(img.pixel(90, 40)), 60);
    EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);
}

} // namespace
