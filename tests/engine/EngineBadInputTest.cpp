// Broken and hostile files: every seed, and truncated and damaged variants of it, gives a status
// code or renders; nothing crashes, hangs or runs away with memory.

#include "engine/PdfTextPage.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/fuzz/OpenAndRender.h"
#include <QDir>
#include <random>

using namespace etest;

namespace {

class EngineBadInputTest : public EngineTest {
protected:
    QStringList Seeds()
    {
        QStringList files;
        const QDir dir(vtest::Fixture("engine"));
        for (const QString& name : dir.entryList({"*.pdf"}, QDir::Files, QDir::Name))
            files << dir.filePath(name);
        return files;
    }
    static QByteArray Read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(EngineBadInputTest, SeedsOpenWithTheExpectedStatus)
{
    AllowMessages();
    struct Case {
        const char* name;
        int status;
        const char* password;
    } cases[] = {
        {"plain.pdf", kPdfLoadOk, ""},
        {"objstm.pdf", kPdfLoadOk, ""},
        {"aes256-user-owner.pdf", kPdfLoadPassword, ""},
        {"aes256-user-owner.pdf", kPdfLoadOk, "user"},
        // A 128-bit RC4 key labelled 40 bits: the right password opens it, a wrong one does not.
        {"rc4-128-labelled-40.pdf", kPdfLoadOk, ""},
        {"rc4-128-user-labelled-40.pdf", kPdfLoadPassword, ""},
        {"rc4-128-user-labelled-40.pdf", kPdfLoadPassword, "wrong"},
        {"rc4-128-user-labelled-40.pdf", kPdfLoadOk, "user"},
        {"bad-xref.pdf", kPdfLoadOk, ""},  // repaired
        {"truncated.pdf", kPdfLoadOk, ""}, // repaired from what is left
        {"bad-content.pdf", kPdfLoadOk, ""},
        {"huge-mediabox.pdf", kPdfLoadOk, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fuzzing::OpenAndRender(vtest::Fixture(QString("engine/") + c.name), c.password), c.status) << c.name;
    // The page-tree loop (the root its own first kid) is mended at open: its one page opens.
    EXPECT_EQ(fuzzing::OpenAndRender(vtest::Fixture("engine/page-tree-loop.pdf")), kPdfLoadOk);
    // The library's complaints about these files reached the engine log.
    const std::vector<std::string> messages = Messages();
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(),
                            [](const std::string& m) { return m.find("repair") != std::string::npos; }));
}

// A key length that does not match the key is mended on open: the pages decrypt to their text.
TEST_F(EngineBadInputTest, AMislabelledKeyLengthDecryptsThePagesRight)
{
    AllowMessages();
    const std::pair<const char*, QByteArray> files[] = {{"rc4-128-labelled-40.pdf", ""},
                                                        {"rc4-128-user-labelled-40.pdf", "user"}};
    for (const auto& [name, password] : files) {
        DocPtr doc = Open(vtest::Fixture(QString("engine/") + name), password);
        ASSERT_TRUE(doc) << name;
        Ptr<IPdfEnginePage> page(doc->GetPage(0));
        Ptr<IPdfEngineTextPage> text(page ? page->GetTextPage() : nullptr);
        ASSERT_TRUE(text && text->Prepare()) << name;
        EXPECT_TRUE(text->GetText(0, text->GetCharCount() - 1).contains("Seed page")) << name;
    }
}

TEST_F(EngineBadInputTest, TruncatedAndMutatedVariantsNeverCrash)
{
    AllowMessages();
    std::mt19937 random(20261212);
    const QString scratch = Path("variant.pdf");
    int variants = 0;
    for (const QString& seed : Seeds()) {
        const QByteArray bytes = Read(seed);
        ASSERT_FALSE(bytes.isEmpty()) << seed.toStdString();
        for (int percent : {0, 1, 10, 33, 50, 75, 90, 99}) {
            const int status = fuzzing::OpenAndRenderBytes(bytes.left(bytes.size() * percent / 100), scratch);
            EXPECT_GE(status, 0);
            EXPECT_LE(status, 4);
            ++variants;
        }
        for (int round = 0; round < 30; ++round) {
            QByteArray mutated = bytes;
            const int edits = 1 + int(random() % 8);
            for (int e = 0; e < edits; ++e) {
                const int at = int(random() % mutated.size());
                switch (random() % 4) {
                case 0:
                    mutated[at] = char(random());
                    break;
                case 1:
                    mutated.remove(at, int(random() % 16));
                    break;
                case 2:
                    mutated.insert(at, mutated.mid(int(random() % mutated.size()), 32));
                    break;
                default:
                    mutated[at] = "0123456789<>[]()/ \n"[random() % 19];
                }
                if (mutated.isEmpty())
                    mutated = "%";
            }
            const int status = fuzzing::OpenAndRenderBytes(mutated, scratch, round % 2 ? "user" : "");
            EXPECT_GE(status, 0);
            EXPECT_LE(status, 4);
            ++variants;
        }
    }
    EXPECT_GT(variants, 100);
}

} // namespace
