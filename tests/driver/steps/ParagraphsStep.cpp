// paragraphs <page> [expected]: lists the paragraphs of the active document's 1-based page as the
// engine finds them, one "left,bottom,right,top ok|no (reason) text" per paragraph (bounds in whole
// points around the paragraph's four corners, the first 20 characters of its text), joined with
// "; ", and compares the list with the expected text when given.
#include "engine/EngineHandles.h"
#include "engine/PdfDocument.h"
#include "engine/PdfParagraph.h"
#include "tests/driver/steps/DocDriverSupport.h"

#include <algorithm>
#include <cmath>
#include <memory>

VOREL_DRIVER_STEP("paragraphs", "paragraphs <page> [expected]", [](drive::Context& ctx, const QStringList& args) {
    unsigned page = 0;
    if (args.isEmpty() || !drive::ParseUInt(args[0], &page) || page == 0)
        return drive::Result::Fail("expected a 1-based page");
    CVorelPDFDoc* doc = drive::ActiveDocument(ctx);
    IPdfEngineDocument* engine = doc ? doc->GetEngineDocument() : nullptr;
    if (!engine)
        return drive::Result::Fail("no active document");
    if (int(page) > engine->GetPageCount())
        return drive::Result::Fail(QStringLiteral("the document has %1 pages").arg(engine->GetPageCount()));
    // Read as the touch-up tool reads a page a click enters: with its recordings called off.
    const RecordingsCalledOff off(engine);
    EngineRef<IPdfEnginePage> p(engine->GetPage(int(page) - 1));
    auto release = [](IPdfEngineStructAnalyser* a) {
        if (a)
            a->Release();
    };
    std::unique_ptr<IPdfEngineStructAnalyser, decltype(release)> analyser(PDSDK_CreateLogicalStructAnalyser(), release);
    if (!p || !analyser || !analyser->Analyse(p.get()))
        return drive::Result::Fail(QStringLiteral("page %1 cannot be read").arg(page));
    QStringList lines;
    for (int i = 0; i < analyser->GetParagraphCount(); ++i) {
        IPdfEngineParagraph* para = analyser->GetParagraph(i);
        PdfPointF c[4];
        para->GetBounds(c);
        float l = c[0].x, r = c[0].x, b = c[0].y, t = c[0].y;
        for (const PdfPointF& q : c) {
            l = std::min(l, q.x);
            r = std::max(r, q.x);
            b = std::min(b, q.y);
            t = std::max(t, q.y);
        }
        QString reason;
        const bool editable = para->GetEditability(&reason) != 0;
        lines << QStringLiteral("%1,%2,%3,%4 %5 %6")
                     .arg(std::lround(l))
                     .arg(std::lround(b))
                     .arg(std::lround(r))
                     .arg(std::lround(t))
                     .arg(editable ? QStringLiteral("ok") : QStringLiteral("no (%1)").arg(reason))
                     .arg(para->GetText(0, 20));
    }
    const QString got = lines.join(QStringLiteral("; "));
    if (args.size() > 1) {
        const QString want = args.mid(1).join(QLatin1Char(' '));
        if (got != want)
            return drive::Result::Fail(QStringLiteral("page %1 holds: %2").arg(page).arg(got));
    }
    return drive::Result::Ok(got);
});
