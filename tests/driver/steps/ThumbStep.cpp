// thumb-click <page> [ctrl|shift]: a left click on the thumbnail of a 1-based page in the active
// document's organiser when it is shown, else in its thumbnails pane.
// thumb-drag <page> <onto page> <before|after> [shot.png]: presses on a page's thumbnail and drags it
// onto the left (before) or right (after) half of another, as a user moves pages; with a file name
// a screenshot of the main window is taken while the drop bar shows, before the release.
// expect-range-text <text>: the organiser's page-range box holds that text ("" for empty).
// wait-thumbnails [inked] [now]: waits until the thumbnails in view are drawn (with inked: until
// each shows some ink, so that a page left blank after an edit or a save fails at the step limit);
// with now it judges them at once as the pane shows them, pictures standing in for pages not
// drawn again yet included, and fails at once on a blank one.
#include "navpanes/ThumbnailItem.h"
#include "tests/driver/steps/ClickSupport.h"
#include "tests/driver/steps/ThumbSupport.h"
#include "tests/navpanes/ThumbnailInk.h"

namespace {

using drive::ActiveThumbnails;

// The page's thumbnail brought into view; false (and the view scrolled) while it is not there yet.
bool PageInView(CBrxEdt_NavPageThumbnView* view, int index, CRect* page, CRect* cell)
{
    CThumbnailItem* item = view->GetItem(index);
    if (!item)
        return false;
    item->GetRect(page, 0);
    item->GetRect(cell, 1);
    CRect meet;
    if (item->IsVisible() && meet.IntersectRect(*page, view->ViewClientRect()) && meet == *page)
        return true;
    view->OnCurrentPageChanged(index);
    if (view->GetViewer())
        view->GetViewer()->Refresh();
    view->update();
    return false;
}

bool ParsePage(const QString& text, int count, int* index)
{
    unsigned page = 0;
    if (!drive::ParseUInt(text, &page) || page < 1 || int(page) > count)
        return false;
    *index = int(page) - 1;
    return true;
}

} // namespace

VOREL_DRIVER_STEP("thumb-click", "thumb-click <page> [ctrl|shift]", [](drive::Context& ctx, const QStringList& args) {
    CBrxEdt_NavPageThumbnView* view = ActiveThumbnails(ctx);
    if (!view)
        return drive::Result::Fail("no shown thumbnails");
    int index = 0;
    if (args.isEmpty() || !ParsePage(args[0], view->GetItemCount(), &index))
        return drive::Result::Fail("expected a page of the document");
    Qt::KeyboardModifiers mods = Qt::NoModifier;
    if (args.value(1) == QLatin1String("ctrl"))
        mods = Qt::ControlModifier;
    else if (args.value(1) == QLatin1String("shift"))
        mods = Qt::ShiftModifier;
    else if (args.size() > 1)
        return drive::Result::Fail("the modifier is ctrl or shift");
    CRect page, cell;
    if (!PageInView(view, index, &page, &cell))
        return drive::WaitFor(ctx, "the thumbnail does not come into view");
    const QPoint at = page.CenterPoint().ToQt();
    drive::SendMouse(view, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, mods);
    drive::SendMouse(view, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, mods);
    return drive::Result::Ok(QStringLiteral("page %1 at %2,%3").arg(index + 1).arg(at.x()).arg(at.y()));
});

VOREL_DRIVER_STEP(
    "thumb-drag", "thumb-drag <page> <onto page> <before|after> [shot.png]",
    [](drive::Context& ctx, const QStringList& args) {
        CBrxEdt_NavPageThumbnView* view = ActiveThumbnails(ctx);
        if (!view)
            return drive::Result::Fail("no shown thumbnails");
        int from = 0, onto = 0;
        if (args.size() < 3 || !ParsePage(args[0], view->GetItemCount(), &from) ||
            !ParsePage(args[1], view->GetItemCount(), &onto))
            return drive::Result::Fail("expected two pages of the document");
        const bool after = args[2] == QLatin1String("after");
        if (!after && args[2] != QLatin1String("before"))
            return drive::Result::Fail("expected before or after");
        CRect fromPage, fromCell, ontoPage, ontoCell;
        if (!PageInView(view, from, &fromPage, &fromCell) || !PageInView(view, onto, &ontoPage, &ontoCell))
            return drive::WaitFor(ctx, "the thumbnails are not both in view");
        const bool oneColumn = view->GetViewer() && view->GetViewer()->GetColumnCount() == 1;
        const QPoint start = fromPage.CenterPoint().ToQt();
        QPoint end = ontoCell.CenterPoint().ToQt();
        if (oneColumn)
            end.setY(after ? ontoCell.bottom - ontoCell.Height() / 4 : ontoCell.top + ontoCell.Height() / 4);
        else
            end.setX(after ? ontoCell.right - ontoCell.Width() / 4 : ontoCell.left + ontoCell.Width() / 4);
        drive::SendMouse(view, QEvent::MouseMove, start, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        drive::SendMouse(view, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        constexpr int kSteps = 10;
        for (int i = 1; i <= kSteps; ++i)
            drive::SendMouse(view, QEvent::MouseMove, start + (end - start) * i / kSteps, Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
        QString shot;
        if (args.size() > 3) {
            view->repaint();
            shot = ctx.Resolve(args[3]);
            if (!ctx.app->m_pMainWnd->grab().save(shot))
                return drive::Result::Fail("cannot write " + shot);
            if (view->GetDropBar().IsRectEmpty())
                return drive::Result::Fail("no drop bar shows during the drag");
        }
        drive::SendMouse(view, QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        return drive::Result::Ok(QStringLiteral("page %1 %2 page %3%4")
                                     .arg(from + 1)
                                     .arg(after ? "after" : "before")
                                     .arg(onto + 1)
                                     .arg(shot.isEmpty() ? QString() : " -> " + shot));
    });

VOREL_DRIVER_STEP("expect-range-text", "expect-range-text <text>", [](drive::Context& ctx, const QStringList& args) {
    auto* frame = dynamic_cast<CMainFrame*>(ctx.app->m_pMainWnd);
    if (!frame)
        return drive::Result::Fail("no main window");
    const QString expected = args.join(QLatin1Char(' '));
    QString text;
    frame->GetPageRangeText(&text);
    // The box shows the text without its last comma and reads it back with one.
    if (text == QLatin1String(","))
        text.clear();
    if (text != expected)
        return drive::Result::Fail(QStringLiteral("the range box holds \"%1\"").arg(text));
    return drive::Result::Ok(text);
});

VOREL_DRIVER_STEP("wait-thumbnails", "wait-thumbnails [inked] [now]", [](drive::Context& ctx, const QStringList& args) {
    CBrxEdt_NavPageThumbnView* view = ActiveThumbnails(ctx);
    if (!view)
        return drive::Result::Fail("no shown thumbnails");
    const bool inked = args.contains(QLatin1String("inked"));
    const bool now = args.contains(QLatin1String("now"));
    if (args.size() != int(inked) + int(now))
        return drive::Result::Fail("expected nothing, inked, now or both");
    if (!view->GetViewer())
        return now ? drive::Result::Fail("the thumbnails have no viewer")
                   : drive::WaitFor(ctx, "the thumbnails in view were not drawn");
    if (!now && !drive::ThumbnailsDrawn(view))
        return drive::WaitFor(ctx, "the thumbnails in view were not drawn");
    QStringList shown, blank;
    view->FindInView([&](CThumbnailItem& item) {
        CRect page;
        item.GetRect(&page, 0);
        const int ink = navtest::InkedPixels(view, page);
        shown << QStringLiteral("page %1: %2 inked pixels").arg(item.Index() + 1).arg(ink);
        if (ink == 0)
            blank << QString::number(item.Index() + 1);
        return false;
    });
    if (shown.isEmpty())
        return drive::WaitFor(ctx, "no thumbnail is laid out in view");
    if (inked && !blank.isEmpty()) {
        const QString failure = QStringLiteral("the thumbnails of pages %1 %2 blank").arg(blank.join(", "));
        return now ? drive::Result::Fail(failure.arg(QStringLiteral("show")))
                   : drive::WaitFor(ctx, failure.arg(QStringLiteral("stay")));
    }
    return drive::Result::Ok(shown.join(QStringLiteral("; ")));
});
