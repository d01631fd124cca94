// drag <x1> <y1> <x2> <y2> [main]: presses the left button at (x1, y1) of the window the user
// looks at, moves in steps to (x2, y2) and releases there; the widget under the press keeps the
// mouse for the whole drag, as the window system's grab does.
// drag-text <text>: the same over the characters of a text on the active page view's current
// page, from the middle of its first character to the middle of its last.
#include "docview/ViewPage.h"
#include "engine/PdfTextPage.h"
#include "tests/driver/steps/ClickSupport.h"
#include "tests/driver/steps/DocDriverSupport.h"

namespace {

void DragIn(QWidget* w, QPoint from, QPoint to)
{
    drive::Hover(w, from);
    drive::SendMouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    constexpr int kSteps = 8;
    for (int i = 1; i <= kSteps; ++i) {
        const QPoint p = from + (to - from) * i / kSteps;
        drive::SendMouse(w, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton);
    }
    drive::SendMouse(w, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

// The character index of text on the page, or -1.
int FindChars(IPdfEngineTextPage* t, const QString& text)
{
    for (int i = 0; i + text.size() <= t->GetCharCount(); ++i)
        if (t->GetText(i, i + int(text.size()) - 1) == text)
            return i;
    return -1;
}

} // namespace

VOREL_DRIVER_STEP("drag", "drag <x1> <y1> <x2> <y2> [main]", [](drive::Context& ctx, const QStringList& args) {
    unsigned v[4] = {};
    if (args.size() < 4)
        return drive::Result::Fail("expected x1 y1 x2 y2");
    for (int i = 0; i < 4; ++i)
        if (!drive::ParseUInt(args[i], &v[i]))
            return drive::Result::Fail("expected x1 y1 x2 y2");
    QWidget* top = args.value(4) == QLatin1String("main") ? ctx.app->m_pMainWnd : ctx.TopWindow();
    if (!top || !top->isVisible())
        return drive::Result::Fail("no visible window");
    QPoint from;
    QWidget* w = drive::WidgetAt(top, QPoint(int(v[0]), int(v[1])), &from);
    const QPoint to = w->mapFrom(top, QPoint(int(v[2]), int(v[3])));
    DragIn(w, from, to);
    return drive::Result::Ok(QStringLiteral("%1 from %2,%3 to %4,%5")
                                 .arg(w->metaObject()->className())
                                 .arg(from.x())
                                 .arg(from.y())
                                 .arg(to.x())
                                 .arg(to.y()));
});

VOREL_DRIVER_STEP("drag-text", "drag-text <text>", [](drive::Context& ctx, const QStringList& args) {
    const QString text = args.join(QLatin1Char(' '));
    QString why;
    CBrxEdt_PDFView* view = drive::ShownPageView(ctx, &why);
    if (!view)
        return drive::Result::Fail(why);
    CBrxEdtPage* page = view->GetPage(view->GetCurrentPage());
    IPdfEngineTextPage* t = page ? page->GetTextPage() : nullptr;
    if (!t || text.isEmpty())
        return drive::Result::Fail("no text page or no text");
    const int first = FindChars(t, text);
    if (first < 0)
        return drive::Result::Fail(QStringLiteral("\"%1\" is not on the current page").arg(text));
    auto centre = [&](int index) {
        PdfRectF box;
        t->GetCharBox(index, &box);
        const CPoint p = page->PageToDevice(PdfPointF{(box.left + box.right) / 2, (box.top + box.bottom) / 2});
        return QPoint(p.x, p.y);
    };
    const QPoint from = centre(first), to = centre(first + int(text.size()) - 1);
    DragIn(view, from, to);
    return drive::Result::Ok(
        QStringLiteral("page view from %1,%2 to %3,%4").arg(from.x()).arg(from.y()).arg(to.x()).arg(to.y()));
});
