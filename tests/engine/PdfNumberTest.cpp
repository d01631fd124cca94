// Numbers written into PDF syntax: plain decimals that the library's own content lexer and qpdf
// read back as the values written, for every value a writer may meet (tiny layout remainders,
// huge scales, the float limits, NaN and infinities); and page edits whose matrices hold such
// values write content every reader reads whole.
#include "engine/PdfNumber.h"
#include "engine/PdfDocument.h"
#include "engine/PdfMatrix.h"
#include "engine/PdfPage.h"
#include "engine/PdfPageObject.h"
#include "engine/PdfParagraph.h"
#include "engine/PdfTextPage.h"
#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuOwned.h"
#include "tests/common/ProcessRun.h"
#include "tests/engine/EngineTestSupport.h"
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

using namespace etest;

namespace {

struct NumberCase {
    const char* name;
    double value;
    float reads; // what a reader must take back
};

const float kMax = float(kPdfNumberMax);
const NumberCase kNumbers[] = {
    {"tiny layout offset", 1.23977661e-05, 1.23977661e-05f},
    {"small negative", -3e-7, -3e-7f},
    {"a billion", 1e9, 1e9f},
    {"nine digits and a half", 123456789.5, 123456789.5f},
    {"a tenth", 0.1, 0.1f},
    {"page coordinate", 612.0001, 612.0001f},
    {"largest float", double(std::numeric_limits<float>::max()), kMax},
    {"most negative float", -double(std::numeric_limits<float>::max()), -kMax},
    {"just past 2^31", 2147483648.0, kMax},
    {"smallest normal float", double(std::numeric_limits<float>::min()), std::numeric_limits<float>::min()},
    {"smallest float", double(std::numeric_limits<float>::denorm_min()), 0.f},
    {"NaN", std::numeric_limits<double>::quiet_NaN(), 0.f},
    {"infinity", std::numeric_limits<double>::infinity(), kMax},
    {"minus infinity", -std::numeric_limits<double>::infinity(), -kMax},
    {"negative zero", -0.0, 0.f},
};

// What the library's content lexer reads from text: the numbers, and any other token as text.
struct Lexed {
    std::vector<float> numbers;
    std::vector<std::string> others;
};

Lexed LexWithLibrary(const std::string& text)
{
    fz_context* ctx = mu::Ctx();
    Lexed out;
    mu::Owned<fz_stream> stm(ctx);
    pdf_lexbuf lex;
    pdf_lexbuf_init(ctx, &lex, PDF_LEXBUF_SMALL);
    const bool lexed = mu::TryCall(ctx, [&] {
        stm.reset(fz_open_memory(ctx, reinterpret_cast<const unsigned char*>(text.data()), text.size()));
        for (pdf_token t = pdf_lex(ctx, stm, &lex); t != PDF_TOK_EOF; t = pdf_lex(ctx, stm, &lex)) {
            if (t == PDF_TOK_REAL)
                out.numbers.push_back(lex.f);
            else if (t == PDF_TOK_INT)
                out.numbers.push_back(float(lex.i));
            else
                out.others.emplace_back(lex.scratch);
        }
    });
    pdf_lexbuf_fin(ctx, &lex);
    if (!lexed)
        out.others.emplace_back("the lexer failed");
    return out;
}

// The library adds its digits up in single precision: it may come one step of the last digit off.
bool ReadsAs(float read, float expected) { return std::fabs(read - expected) <= std::fabs(expected) * 4e-7f + 1e-37f; }

class PdfNumberTest : public EngineTest {
protected:
    // The page as mutool draws it, also where it reports a token it cannot read (and so ends
    // with an error code).
    QImage DrawnByMutool(const QString& pdf, const QString& name)
    {
        const QString png = Path(name);
        vtest::RunTool(QStringLiteral("mutool"),
                       {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("72"),
                        QStringLiteral("-o"), png, pdf, QStringLiteral("1")});
        return QImage(png);
    }
};

} // namespace

TEST_F(PdfNumberTest, EveryValueIsAPlainDecimalBothReadersTakeBack)
{
    static const QRegularExpression plain(QStringLiteral("^-?(0|[1-9][0-9]*)(\\.[0-9]*[1-9])?$"));
    std::string all;
    QByteArray array = "[";
    QByteArray content = "q\n";
    for (const NumberCase& c : kNumbers) {
        SCOPED_TRACE(c.name);
        const std::string text = PdfNumber(c.value);
        EXPECT_TRUE(plain.match(QString::fromStdString(text)).hasMatch()) << text;
        EXPECT_NE(text, "-0");
        // The shortest text of the single-precision value: read back exactly.
        EXPECT_EQ(std::strtof(text.c_str(), nullptr), c.reads) << text;
        std::string appended = "x";
        AppendPdfNumber(appended, c.value);
        EXPECT_EQ(appended, "x" + text);
        EXPECT_STREQ(PdfNumberChars(c.value).c_str(), text.c_str());
        all += text + " ";
        array += QByteArray::fromStdString(text) + " ";
        content += QByteArray::fromStdString(text) + " w 10 10 m 20 20 l S\n";
    }
    content += "Q";

    const Lexed lexed = LexWithLibrary(all);
    EXPECT_TRUE(lexed.others.empty()) << lexed.others.front();
    ASSERT_EQ(lexed.numbers.size(), std::size(kNumbers));
    for (size_t i = 0; i < lexed.numbers.size(); ++i)
        EXPECT_TRUE(ReadsAs(lexed.numbers[i], kNumbers[i].reads))
            << kNumbers[i].name << ": " << lexed.numbers[i] << " for " << kNumbers[i].reads;

    // A file holding them in its page dictionary and as line widths in its content.
    const QString path = Path(QStringLiteral("numbers.pdf"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(BuildPdf({"<< /Type /Catalog /Pages 2 0 R >>",
                      "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 100 100] >>",
                      "<< /Type /Page /Parent 2 0 R /Contents 4 0 R /Numbers " + array + "] >>",
                      "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream"}));
    f.close();
    const auto check = vtest::RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();
    const QJsonArray read =
        ReadWithQpdf(path).Object(QStringLiteral("3 0 R")).value(QStringLiteral("/Numbers")).toArray();
    ASSERT_EQ(read.size(), qsizetype(std::size(kNumbers)));
    for (qsizetype i = 0; i < read.size(); ++i)
        EXPECT_EQ(float(read[i].toDouble()), kNumbers[i].reads) << kNumbers[i].name;
    // The engine reads the content whole: every line is an object it may change (a number it
    // could not read would mark the page damaged), and the library says nothing about it.
    DocPtr doc = Open(path);
    Ptr<IPdfEnginePage> page(doc->GetPage(0));
    ASSERT_TRUE(page);
    ASSERT_EQ(page->GetObjectCount(), int(std::size(kNumbers)));
    for (int i = 0; i < page->GetObjectCount(); ++i)
        EXPECT_FALSE(page->GetObject(i)->IsExcluded()) << page->GetObject(i)->GetExcludedReason().toStdString();
    EXPECT_TRUE(Messages().empty()) << Messages().front();
}

// Page objects moved by tiny amounts or scaled hugely: the matrices written are read back by
// every reader, the page keeps all its objects editable, and what follows draws.
TEST_F(PdfNumberTest, ObjectEditsWithExtremeMatricesWriteReadableContent)
{
    struct Edit {
        const char* name;
        PdfMatrixF m;
    };
    const Edit edits[] = {
        {"a tiny move", {1, 0, 0, 1, 2.5e-5f, -4e-5f}},
        {"a tiny skew", {1, 3e-5f, -7e-5f, 1, 0, 0}},
        {"a huge scale", {2e9f, 0, 0, 2e9f, 0, 0}},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.name);
        const QString src = MakePdfFromContents(QStringLiteral("objects.pdf"),
                                                {QStringLiteral("0 0 1 rg 10 10 50 50 re f\n"
                                                                "BT /F1 12 Tf 20 150 Td (After the moved one) Tj ET\n"
                                                                "1 0 0 rg 100 100 50 50 re f")},
                                                200, 300, QStringLiteral("%%Font F1 Helvetica\n"));
        const QString out = Path(QStringLiteral("objects-out.pdf"));
        {
            DocPtr doc = Open(src);
            Ptr<IPdfEnginePage> page(doc->GetPage(0));
            ASSERT_EQ(page->GetObjectCount(), 3);
            ASSERT_EQ(page->GetObject(0)->Transform(e.m), 1);
            ASSERT_EQ(page->Regenerate(), 1);
            ASSERT_EQ(Save(doc.get(), out), 1);
        }
        const auto check = vtest::RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), out});
        EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
        const auto text = vtest::RunTool(QStringLiteral("mutool"),
                                         {QStringLiteral("draw"), QStringLiteral("-F"), QStringLiteral("txt"),
                                          QStringLiteral("-o"), QStringLiteral("-"), out});
        EXPECT_TRUE(text.out.contains(QStringLiteral("After the moved one"))) << text.out.toStdString();
        EXPECT_FALSE(text.err.contains(QStringLiteral("error"))) << text.err.toStdString();
        DocPtr again = Open(out);
        Ptr<IPdfEnginePage> page(again->GetPage(0));
        ASSERT_EQ(page->GetObjectCount(), 3);
        // Not damaged: text is left to the paragraph editor, the rest may be changed.
        for (int i = 0; i < 3; ++i)
            EXPECT_FALSE(page->GetObject(i)->GetExcludedReason().contains(QStringLiteral("page content")))
                << page->GetObject(i)->GetExcludedReason().toStdString();
        EXPECT_FALSE(page->GetObject(0)->IsExcluded());
        EXPECT_FALSE(page->GetObject(2)->IsExcluded());
        EXPECT_TRUE(Messages().empty()) << Messages().front();
    }
}

// Numbers another program wrote in forms PDF does not have (an exponent, a C library's NaN): the
// page reads as the library draws it, every later operator included; its objects and paragraphs
// refuse changes with the reason, and a save writes the page as it was.
TEST_F(PdfNumberTest, ForeignBadNumbersAreReadOnAndNeverLostBySaving)
{
    AllowMessages(); // the library reports the token it cannot read
    struct Case {
        const char* name;
        const char* bad;
    };
    const Case cases[] = {{"exponent", "1.23977661e-05"}, {"C library NaN", "1.#QNAN"}, {"exponent plus", "2E+3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString content = QStringLiteral("BT /F1 12 Tf 20 250 Td (Before the number) Tj %1 -14 Td (After the "
                                               "number) Tj 0 -14 Td (Third line) Tj ET\n"
                                               "0 0 1 rg 20 20 40 40 re f\n"
                                               "BT /F1 12 Tf 20 150 Td (Second block) Tj ET")
                                    .arg(QLatin1String(c.bad));
        const QString src = MakePdfFromContents(QStringLiteral("foreign.pdf"), {content}, 200, 300,
                                                QStringLiteral("%%Font F1 Helvetica\n"));
        const QImage before = DrawnByMutool(src, QStringLiteral("foreign.png"));
        ASSERT_FALSE(before.isNull());
        const QString out = Path(QStringLiteral("foreign-out.pdf"));
        {
            AnalysedPage a = OpenAnalysed(src);
            // Read on past the token, as the library draws the page.
            Ptr<IPdfEngineTextPage> text(a.page->GetTextPage());
            ASSERT_TRUE(text && text->Prepare());
            const QString read = text->GetText(0, text->GetCharCount());
            for (const char* words : {"Before the number", "After the number", "Third line", "Second block"})
                EXPECT_TRUE(read.contains(QLatin1String(words))) << words << " in " << read.toStdString();
            for (int i = 0; i < a.page->GetObjectCount(); ++i) {
                EXPECT_TRUE(a.page->GetObject(i)->IsExcluded());
                EXPECT_EQ(a.page->GetObject(i)->Translate(5, 5), 0);
            }
            ASSERT_GT(a.analyser->GetParagraphCount(), 0);
            for (int i = 0; i < a.analyser->GetParagraphCount(); ++i) {
                QString reason;
                EXPECT_EQ(a.analyser->GetParagraph(i)->GetEditability(&reason), 0);
                EXPECT_FALSE(reason.isEmpty());
            }
            EXPECT_EQ(a.page->IsContentModified(), 0);
            ASSERT_EQ(Save(a.doc.get(), out), 1);
        }
        EXPECT_EQ(DrawnByMutool(out, QStringLiteral("foreign-out.png")), before);
        const auto words = vtest::RunTool(QStringLiteral("mutool"),
                                          {QStringLiteral("draw"), QStringLiteral("-F"), QStringLiteral("txt"),
                                           QStringLiteral("-o"), QStringLiteral("-"), out});
        EXPECT_TRUE(words.out.contains(QStringLiteral("Third line"))) << words.out.toStdString();
        EXPECT_TRUE(words.out.contains(QStringLiteral("Second block"))) << words.out.toStdString();
    }
}

// A paragraph placed by the page's matrix at the left margin, its lines starting a few
// hundred-thousandths of a point off it (a producer's rounding, as on XeTeX pages): typing into it
// writes text matrices with such remainders, which the page must read back whole, every word kept.
TEST_F(PdfNumberTest, TypingIntoLinesOffsetByRemaindersKeepsEveryWord)
{
    const QString src = MakePdfFromContents(
        QStringLiteral("offsets.pdf"),
        {QStringLiteral("q 1 0 0 1 20 260 cm\n"
                        "BT /F1 12 Tf 0.0000124 0 Td (The licenses for most software) Tj "
                        "-0.0000124 -14 Td (are designed to take away) Tj 0.0000371 -14 Td (your freedom to share.) Tj "
                        "ET\nQ\nBT /F1 12 Tf 20 200 Td (What follows stays.) Tj ET")},
        300, 300, QStringLiteral("%%Font F1 Helvetica\n"));
    const QString out = Path(QStringLiteral("offsets-out.pdf"));
    {
        AnalysedPage a = OpenAnalysed(src);
        ASSERT_GT(a.analyser->GetParagraphCount(), 0);
        IPdfEngineParagraph* p = a.analyser->GetParagraph(0);
        ASSERT_TRUE(p->GetText().startsWith(QStringLiteral("The licenses"))) << p->GetText().toStdString();
        const int end = p->GetLineEnd(0);
        ASSERT_GT(p->InsertText(end, nullptr, 0, 0, U" abc", -1, -1, -1, nullptr), 0);
        ASSERT_EQ(p->Commit(), 1);
        ASSERT_EQ(Save(a.doc.get(), out), 1);
    }
    const auto check = vtest::RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), out});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
    const auto text =
        vtest::RunTool(QStringLiteral("mutool"), {QStringLiteral("draw"), QStringLiteral("-F"), QStringLiteral("txt"),
                                                  QStringLiteral("-o"), QStringLiteral("-"), out});
    EXPECT_FALSE(text.err.contains(QStringLiteral("error"))) << text.err.toStdString();
    const QString words = QString(text.out).simplified();
    for (const char* w :
         {"The licenses for most software abc", "take away", "your freedom to share.", "What follows stays."})
        EXPECT_TRUE(words.contains(QLatin1String(w))) << w << " in " << words.toStdString();
    DocPtr again = Open(out);
    Ptr<IPdfEnginePage> page(again->GetPage(0));
    for (int i = 0; i < page->GetObjectCount(); ++i)
        EXPECT_FALSE(page->GetObject(i)->GetExcludedReason().contains(QStringLiteral("page content")))
            << page->GetObject(i)->GetExcludedReason().toStdString();
}
