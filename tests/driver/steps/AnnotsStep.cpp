// annots <page> [expected]: the annotations of a page of the active document in /Annots order, as
// "type:id [left bottom right top]" in page points joined by " | "; compares when expected is given.
#include "app/interfaces/BrxEdtPage.h"
#include "engine/PdfAnnot.h"
#include "engine/PdfDocument.h"
#include "engine/PdfPage.h"
#include "tests/driver/steps/DocDriverSupport.h"

namespace {

QString Number(float v)
{
    QString s = QString::number(double(v), 'f', 1);
    return s == QLatin1String("-0.0") ? QStringLiteral("0.0") : s;
}

VOREL_DRIVER_STEP("annots", "annots <page> [expected]", [](drive::Context& ctx, const QStringList& args) {
    CBrxEdt_PDFView* view = drive::ActivePageView(ctx);
    if (!view)
        return drive::Result::Fail("no document is open");
    unsigned page = 0;
    if (args.isEmpty() || !drive::ParseUInt(args[0], &page) || page < 1 || int(page) > view->GetPageCount())
        return drive::Result::Fail("annots needs a page number of the document");
    CBrxEdtPage* shown = view->GetPage(int(page) - 1);
    // The step reads as a user's action does, not as painting: the page's recordings wait for it.
    IPdfEnginePage* engine = shown ? shown->GetEnginePage() : nullptr;
    RecordingsCalledOff off(engine ? engine->GetDocument() : nullptr);
    IPdfEngineAnnotList* list = shown ? shown->GetAnnotList() : nullptr;
    QStringList items;
    for (int i = 0; list && i < list->GetCount(); ++i) {
        IPdfEngineAnnot* a = list->GetAt(i);
        PdfRectF r;
        a->GetRect(&r);
        items << QStringLiteral("%1:%2 [%3 %4 %5 %6]")
                     .arg(a->GetType())
                     .arg(a->GetId())
                     .arg(Number(r.left), Number(r.bottom), Number(r.right), Number(r.top));
    }
    const QString seen = items.join(QStringLiteral(" | "));
    if (args.size() > 1 && args.mid(1).join(QLatin1Char(' ')) != seen)
        return drive::Result::Fail(seen);
    return drive::Result::Ok(seen);
});

} // namespace
