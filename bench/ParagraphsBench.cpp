// The paragraph engine beside the reference command-line tool in the same run:
//  - finding the paragraphs of a text-heavy page (open + analysis), beside `mutool draw -F stext`
//    of that page (target: within 2x);
//  - one typed character written back (insert, commit, regenerate) on an open document, beside
//    `mutool draw` of the page at 96 dpi (target: under one render);
//  - the bytes one new CJK character adds to the saved file (its font embedded cut down);
//  - on one long paragraph (25 lines, about 2,000 characters), what a keystroke's write spends on
//    laying the paragraph out and composing its text objects, and on reading them back (the
//    library's structured text of what was written, judged against the edit), beside
//    `mutool draw -F stext` of the page (target: the read-back under 10 ms).
// Prints seconds (median of 7) and the ratio ours / reference.
//
//   bench_ParagraphsBench [text-heavy.pdf] [page]

#include "BenchSupport.h"
#include "engine/PdfCreator.h"
#include "engine/PdfEngine.h"
#include "engine/PdfParagraph.h"
#include "engine/mupdf/MuDocMutex.h"
#include "engine/mupdf/MuPage.h"
#include "engine/mupdf/para/MuParagraph.h"
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>

namespace {

using bench::RunTool;
using bench::TimeIt;

// A letter page of ten-point text: `paragraphs` paragraphs of `lines` lines each.
QString MakeTextPage(const QString& dir, const QString& name, int paragraphs, int lines)
{
    const QString txt = dir + QStringLiteral("/%1.txt").arg(name);
    QFile f(txt);
    f.open(QIODevice::WriteOnly);
    QTextStream out(&f);
    out << "%%MediaBox 0 0 612 792\n%%Font F1 Helvetica\n";
    float y = 750;
    for (int p = 0; p < paragraphs; ++p) {
        out << "BT /F1 10 Tf 12 TL 50 " << y << " Td\n";
        for (int l = 0; l < lines; ++l)
            out << "(Paragraph " << p << " line " << l
                << " holds ordinary words of running text, set in ten point type.) Tj T*\n";
        out << "ET\n";
        y -= float(lines) * 12 + 10;
    }
    f.close();
    const QString pdf = dir + QStringLiteral("/%1.pdf").arg(name);
    return RunTool(QStringLiteral("mutool"), {QStringLiteral("create"), QStringLiteral("-o"), pdf, txt}) ? pdf
                                                                                                         : QString();
}

struct Open {
    IPdfEngineDocument* doc = PDSDK_NewDocument();
    IPdfEnginePage* page = nullptr;
    IPdfEngineStructAnalyser* analyser = PDSDK_CreateLogicalStructAnalyser();
    Open(const QString& file, int index)
    {
        if (doc->Load(file, 0) == kPdfLoadOk && index < doc->GetPageCount())
            page = doc->GetPage(index);
    }
    ~Open()
    {
        analyser->Release();
        if (page)
            page->Release();
        doc->Close(0);
        PDSDK_ReleaseDocument(doc);
    }
};

bool Save(IPdfEngineDocument* doc, const QString& out)
{
    IPdfEngineCreator* creator = PDSDK_NewCreator();
    const bool ok = creator->Begin(doc, 12) && creator->SaveAs(out, nullptr, nullptr);
    creator->Release();
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    PDF_LoadSDK();
    SetEngineLogHook([](EngineLogLevel, const std::string&) {});
    QTemporaryDir dir;
    const QStringList args = app.arguments();
    const QString file = args.size() > 1 ? args[1] : MakeTextPage(dir.path(), QStringLiteral("text"), 8, 7);
    const int index = args.size() > 2 ? args[2].toInt() - 1 : 0;
    if (file.isEmpty() || !QFileInfo::exists(file)) {
        std::fprintf(stderr, "no source PDF\n");
        return 2;
    }
    const QString page = QString::number(index + 1);
    std::printf("%-48s %11s %11s %8s\n", "", "ours", "mutool", "ratio");
    int count = 0;
    const double a = TimeIt(7, [&] {
        Open o(file, index);
        if (!o.page || !o.analyser->Analyse(o.page))
            return false;
        count = o.analyser->GetParagraphCount();
        return true;
    });
    const double b = TimeIt(7, [&] {
        return RunTool(QStringLiteral("mutool"),
                       {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("stext"),
                        QStringLiteral("-o"), dir.filePath(QStringLiteral("p.xml")), file, page});
    });
    bench::Row(qPrintable(QStringLiteral("open + paragraphs of the page (%1 found)").arg(count)), a, b, 48);

    Open o(file, index);
    if (!o.page || !o.analyser->Analyse(o.page))
        return 2;
    IPdfEngineParagraph* target = nullptr;
    int editable = 0;
    for (int i = 0; i < o.analyser->GetParagraphCount(); ++i) {
        IPdfEngineParagraph* p = o.analyser->GetParagraph(i);
        QString reason;
        if (p->GetEditability(&reason)) {
            ++editable;
            if (!target && p->GetCharCount() > 3)
                target = p;
        } else {
            std::printf("  not editable: %s\n", qPrintable(reason));
        }
    }
    std::printf("%-48s %d of %d\n", "editable paragraphs", editable, o.analyser->GetParagraphCount());
    if (!target)
        return 2;
    const unsigned id = target->GetId();
    const double c = TimeIt(7, [&] {
        IPdfEngineParagraph* p = o.analyser->GetParagraphById(id);
        return p->InsertText(3, nullptr, 0, 0, U"x", -1, -1, -1, nullptr) == 1 && p->Commit() == 1;
    });
    const double d = TimeIt(7, [&] {
        return RunTool(QStringLiteral("mutool"),
                       {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("96"),
                        QStringLiteral("-o"), dir.filePath(QStringLiteral("p.png")), file, page});
    });
    bench::Row("one typed character: insert + commit + regenerate", c, d, 48);

    // The read-back beside the layout's own part of a keystroke's write, on one long paragraph.
    {
        const QString longFile = MakeTextPage(dir.path(), QStringLiteral("long"), 1, 25);
        Open l(longFile, 0);
        auto* analyser = dynamic_cast<MuStructAnalyser*>(l.analyser);
        if (!l.page || !analyser || !l.analyser->Analyse(l.page) || l.analyser->GetParagraphCount() < 1)
            return 2;
        auto* para = dynamic_cast<MuParagraph*>(l.analyser->GetParagraph(0));
        if (!para || para->GetCharCount() < 1500)
            return 2;
        const unsigned longId = para->GetId();
        auto typed = [&]() -> MuParagraph* {
            auto* q = dynamic_cast<MuParagraph*>(l.analyser->GetParagraphById(longId));
            return q && q->InsertText(q->GetCharCount() / 2, nullptr, 0, 0, U"x", -1, -1, -1, nullptr) == 1 ? q
                                                                                                            : nullptr;
        };
        const double whole = TimeIt(7, [&] {
            MuParagraph* q = typed();
            return q && q->Commit() == 1;
        });
        std::vector<double> compose, readBack;
        for (int run = 0; run < 7; ++run) {
            MuParagraph* q = typed();
            if (!q)
                return 2;
            {
                DocChange change(analyser->Page()->DocMutex());
                mupara::Composed composed;
                compose.push_back(TimeIt(1, [&] { return analyser->Compose(*q, composed); }));
                readBack.push_back(TimeIt(1, [&] { return analyser->ReadsAsWritten(*q, composed); }));
            }
            if (q->Commit() != 1)
                return 2;
        }
        const double stext = TimeIt(7, [&] {
            return RunTool(QStringLiteral("mutool"),
                           {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("stext"),
                            QStringLiteral("-o"), dir.filePath(QStringLiteral("l.xml")), longFile,
                            QStringLiteral("1")});
        });
        std::printf("long paragraph: %d characters\n", para->GetCharCount());
        bench::Row("keystroke into it: insert + commit (whole write)", whole, stext, 48);
        bench::Row("of it: lay out + compose the text objects", bench::Median(compose), stext, 48);
        bench::Row("of it: read back + judge", bench::Median(readBack), stext, 48);
    }

    const QString before = dir.filePath(QStringLiteral("before.pdf"));
    const QString after = dir.filePath(QStringLiteral("after.pdf"));
    IPdfEngineParagraph* p = o.analyser->GetParagraphById(id);
    if (!p || !Save(o.doc, before) || p->InsertText(0, nullptr, 0, 0, U"\u4E2D", -1, -1, -1, nullptr) != 1 ||
        p->Commit() != 1 || !Save(o.doc, after))
        return 2;
    if (qEnvironmentVariableIsSet("BENCH_KEEP")) // for a look at the edited page
        QFile::copy(after, qEnvironmentVariable("BENCH_KEEP"));
    std::printf("%-48s %9lld bytes\n", "one new CJK character adds to the saved file",
                QFileInfo(after).size() - QFileInfo(before).size());
    return 0;
}
