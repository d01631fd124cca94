// objects <page> [expected]: lists the page objects of the active document's 1-based page, one
// "kind left,bottom,right,top" per object in drawing order (kinds: text, path, image, shading,
// form; "!" after the kind marks an object that cannot be edited), and compares the list, joined
// with "; ", with the expected text when given (bounds rounded to whole points).
#include "engine/EngineHandles.h"
#include "engine/PdfDocument.h"
#include "engine/PdfPageObject.h"
#include "tests/driver/steps/DocDriverSupport.h"

#include <cmath>

namespace {

QString KindName(int type)
{
    switch (type) {
    case kPdfObjectText:
        return QStringLiteral("text");
    case kPdfObjectPath:
        return QStringLiteral("path");
    case kPdfObjectImage:
        return QStringLiteral("image");
    case kPdfObjectShading:
        return QStringLiteral("shading");
    case kPdfObjectForm:
        return QStringLiteral("form");
    default:
        return QStringLiteral("other");
    }
}

} // namespace

VOREL_DRIVER_STEP("objects", "objects <page> [expected]", [](drive::Context& ctx, const QStringList& args) {
    unsigned page = 0;
    if (args.isEmpty() || !drive::ParseUInt(args[0], &page) || page == 0)
        return drive::Result::Fail("expected a 1-based page");
    CVorelPDFDoc* doc = drive::ActiveDocument(ctx);
    IPdfEngineDocument* engine = doc ? doc->GetEngineDocument() : nullptr;
    if (!engine)
        return drive::Result::Fail("no active document");
    if (int(page) > engine->GetPageCount())
        return drive::Result::Fail(QStringLiteral("the document has %1 pages").arg(engine->GetPageCount()));
    // Read as a click on the page reads its objects: with its recordings called off.
    const RecordingsCalledOff off(engine);
    EngineRef<IPdfEnginePage> p(engine->GetPage(int(page) - 1));
    QStringList lines;
    for (int i = 0; p && i < p->GetObjectCount(); ++i) {
        IPdfEnginePageObject* o = p->GetObject(i);
        const PdfRectF b = o->GetBounds();
        lines << QStringLiteral("%1%2 %3,%4,%5,%6")
                     .arg(KindName(o->GetType()), o->IsExcluded() ? QStringLiteral("!") : QString())
                     .arg(std::lround(b.left))
                     .arg(std::lround(b.bottom))
                     .arg(std::lround(b.right))
                     .arg(std::lround(b.top));
    }
    const QString got = lines.join(QStringLiteral("; "));
    if (args.size() > 1) {
        const QString want = args.mid(1).join(QLatin1Char(' '));
        if (got != want)
            return drive::Result::Fail(QStringLiteral("page %1 holds: %2").arg(page).arg(got));
    }
    return drive::Result::Ok(got);
});
