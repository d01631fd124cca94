// pane-click <text>: a left click on the row or tree item with that text in the navigation panel's
// shown pane (a bookmark's title, a comment's contents, an attachment's name), queued so that what
// it opens lets the script go on.
// pane-drag <text> <onto text>: drags the bookmark with that title onto another, as the tree's
// drag does: dropped after it when the tree allows the drop, left alone (the step says "refused")
// when it shows the no-drop cursor.
#include "navpanes/NavPanelView.h"
#include "navpanes/attachments/NavAttachmentView.h"
#include "navpanes/bookmarks/NavCatalogView.h"
#include "navpanes/comments/NavAnnotListView.h"
#include "tests/driver/steps/ClickSupport.h"
#include "tests/driver/steps/DocDriverSupport.h"

#include <QStandardItem>
#include <QTreeView>

namespace {

CBrxEdt_NavPanelView* ActivePanel(drive::Context& ctx)
{
    CVorelPDFDoc* doc = drive::ActiveDocument(ctx);
    CVorelPDFDocTemplate* t = drive::DocTemplate(ctx);
    CVorelPDFView* host = doc && t ? t->FindView(doc) : nullptr;
    return host && host->GetShowView() ? qobject_cast<CBrxEdt_NavPanelView*>(host->GetShowView()->GetNavPanel())
                                       : nullptr;
}

// The shown pane of the panel, or null.
QWidget* ShownPane(drive::Context& ctx)
{
    CBrxEdt_NavPanelView* panel = ActivePanel(ctx);
    for (int row = 0; panel && row < CBrxEdt_NavPanelView::kSlotCount; ++row)
        if (CWnd* view = panel->GetPaneView(row); view && view->isVisible())
            return view;
    return nullptr;
}

// Where to click for the text in the shown pane: the widget and the point in it.
bool FindText(QWidget* pane, const QString& text, QWidget** target, QPoint* at)
{
    if (auto* bookmarks = qobject_cast<CBrxEdt_NavCatalogView*>(pane)) {
        QStandardItem* item = bookmarks->FindItem(text);
        if (!item)
            return false;
        bookmarks->Tree()->scrollTo(item->index());
        *target = bookmarks->Tree()->viewport();
        *at = bookmarks->Tree()->visualRect(item->index()).center();
        return true;
    }
    if (auto* comments = qobject_cast<CBrxEdt_NavAnnotListView*>(pane)) {
        CAnnotListItem* row = comments->FindRow(text);
        if (!row)
            return false;
        *target = comments;
        *at = comments->ClientRectOf(row).ToQt().center();
        return comments->rect().contains(*at);
    }
    if (auto* attachments = qobject_cast<CBrxEdt_NavAttachmentView*>(pane)) {
        const int row = attachments->FindRow(text);
        if (row < 0)
            return false;
        *target = attachments;
        *at = attachments->RowRect(row).ToQt().center();
        return attachments->rect().contains(*at);
    }
    return false;
}

} // namespace

VOREL_DRIVER_STEP("pane-click", "pane-click <text>", [](drive::Context& ctx, const QStringList& args) {
    if (args.size() != 1)
        return drive::Result::Fail("expected the text of a row");
    QWidget* pane = ShownPane(ctx);
    if (!pane)
        return drive::Result::Fail("no pane is shown");
    QWidget* target = nullptr;
    QPoint at;
    if (!FindText(pane, args[0], &target, &at))
        return drive::Result::Fail("no shown row says " + args[0]);
    drive::ClickLater(target, at);
    return drive::Result::Ok();
});

VOREL_DRIVER_STEP("pane-drag", "pane-drag <text> <onto text>", [](drive::Context& ctx, const QStringList& args) {
    if (args.size() != 2)
        return drive::Result::Fail("expected a bookmark's title and the title to drop it on");
    auto* bookmarks = qobject_cast<CBrxEdt_NavCatalogView*>(ShownPane(ctx));
    if (!bookmarks)
        return drive::Result::Fail("the bookmarks pane is not shown");
    QStandardItem* item = bookmarks->FindItem(args[0]);
    QStandardItem* onto = bookmarks->FindItem(args[1]);
    if (!item || !onto)
        return drive::Result::Fail("no bookmark says " + (item ? args[1] : args[0]));
    const int id = item->data(Qt::UserRole + 1).toInt(), ontoId = onto->data(Qt::UserRole + 1).toInt();
    // The press selects the dragged item, as the tree's own press does.
    bookmarks->Tree()->setCurrentIndex(item->index());
    if (!bookmarks->CanDropOnto(id, ontoId))
        return drive::Result::Ok("refused");
    return bookmarks->DropOnto(id, ontoId) ? drive::Result::Ok("dropped") : drive::Result::Fail("the drop failed");
});
