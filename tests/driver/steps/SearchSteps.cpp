// The navigation panel's search pane:
//   search <text> [case] [word] [comments]  fills the pane's form as a user would (the options
//                                            named are ticked, the others cleared) and starts it
//   wait-search                             waits until the search has read every page (and
//                                            says the pane's count line)
//   expect-results <n>                      the number of rows in the results list
//   result-click <n>                        a click on the 1-based row (scrolled into view)
// While the Advanced Search dialog is in front with its results, the last three act on it: the
// search's end, the rows its tree shows (documents, and the hits of expanded documents), and a
// click on a row (a document's row is clicked on its expander).
#include "docview/ShowView.h"
#include "navpanes/NavPanelButtonTable.h"
#include "navpanes/NavPanelView.h"
#include "navpanes/search/AdvSearchResultPage.h"
#include "navpanes/search/AdvancedSearchDlg.h"
#include "navpanes/search/FindResultStatus.h"
#include "navpanes/search/FindResultView.h"
#include "navpanes/search/NavSearchingView.h"
#include "navpanes/search/SearchResultTree.h"
#include "platform/Controls.h"
#include "resources/ResourceIds.h"
#include "tests/driver/steps/ClickSupport.h"
#include "tests/driver/steps/DocDriverSupport.h"

#include <QApplication>
#include <QWheelEvent>

namespace {

// Drives two search interfaces with one set of steps: the navigation panel's pane and the Advanced
// Search dialog. The "search" step fills and starts the pane's form; the other three ask
// AdvancedResults first and fall back to Results, which goes through SearchPane. The widgets are
// looked up afresh on each call and nothing is kept between turns, so a repeated wait sees the
// present state. Run wait-search before expect-results or result-click, since these two read the
// rows as they stand and do not wait for the search to end.
CBrxEdt_NavSearchingView* SearchPane(drive::Context& ctx)
{
    CVorelPDFDoc* doc = drive::ActiveDocument(ctx);
    CVorelPDFDocTemplate* t = drive::DocTemplate(ctx);
    CVorelPDFView* host = doc && t ? t->FindView(doc) : nullptr;
    // Each link of the chain may be absent, and qobject_cast also turns null or a widget of
    // another class into null, so callers need just one null test.
    auto* panel =
        host && host->GetShowView() ? qobject_cast<CBrxEdt_NavPanelView*>(host->GetShowView()->GetNavPanel()) : nullptr;
    return panel ? qobject_cast<CBrxEdt_NavSearchingView*>(panel->GetPaneView(NavPanelRowOf(ID_NAV_SEARCH))) : nullptr;
}

// On failure the reason is written through why without a test, so callers must pass a valid
// pointer; on success it is left untouched. A pane without a results view fails just as a missing
// pane does.
CBrxEdt_FindResultView* Results(drive::Context& ctx, QString* why)
{
    CBrxEdt_NavSearchingView* pane = SearchPane(ctx);
    if (!pane || !pane->GetResults()) {
        *why = QStringLiteral("the search pane was never opened (click-button 33102)");
        return nullptr;
    }
    return pane->GetResults();
}

// The Advanced Search dialog's result page when the dialog is in front showing it.
CAdvSearchResultPage* AdvancedResults(drive::Context& ctx)
{
    auto* dlg = qobject_cast<CAdvancedSearchDlg*>(ctx.TopWindow());
    CAdvSearchResultPage* page = dlg ? dlg->GetResultPage() : nullptr;
    // A page that exists but is hidden counts as absent, which sends the steps back to the
    // navigation pane.
    return page && page->isVisible() ? page : nullptr;
}

// The rows the tree shows, in order.
std::vector<CSearchResultHitNode*> TreeRows(CSearchResultTree* tree)
{
    std::vector<CSearchResultHitNode*> rows;
    for (int i = 0; i < tree->GetNodeCount(); ++i) {
        CSearchResultFileNode* file = tree->GetNode(i);
        rows.push_back(file);
        // Hits of a collapsed document are left out, so row numbers depend on what is expanded.
        // With a first document expanded to 3 hits and a second one collapsed there are 5 rows,
        // and the second document is row 5. The pointers are borrowed from the tree and hold only
        // while its nodes stay.
        if (file->expanded)
            for (const auto& hit : file->children)
                rows.push_back(hit.get());
    }
    return rows;
}

// Wheels the tree one notch at a time until the middle of the row lies inside the widget, then
// clicks there. n must be at least 1, which result-click checks, because n - 1 is used as the
// index.
drive::Result ClickTreeRow(CSearchResultTree* tree, int n)
{
    std::vector<CSearchResultHitNode*> rows = TreeRows(tree);
    if (n > int(rows.size()))
        return drive::Result::Fail(QStringLiteral("only %1 row(s)").arg(rows.size()));
    CSearchResultHitNode* row = rows[size_t(n - 1)];
    // The bound makes a row that never comes into view end in a failure instead of an endless
    // loop.
    for (int guard = 0; guard < 1000; ++guard) {
        // Adding the offset turns the row's place in the content into a widget coordinate: top
        // 400, height 20 and offset -300 give y 110. It is worked out on each pass because the
        // wheel event moves the offset.
        const int y = row->row.top + row->row.Height() / 2 + tree->GetOffset();
        if (y >= 0 && y < tree->height()) {
            const int x = row->IsFileNode() ? static_cast<CSearchResultFileNode*>(row)->ExpanderRect().CenterPoint().x
                                            : row->row.left + 40;
            // The text is taken before the click, so the result does not read the node after the
            // tree's handlers have run.
            const QString what = row->IsFileNode() ? static_cast<CSearchResultFileNode*>(row)->path
                                                   : QStringLiteral("page %1: %2").arg(row->page + 1).arg(row->text);
            drive::SendMouse(tree, QEvent::MouseButtonPress, QPoint(x, y), Qt::LeftButton, Qt::LeftButton);
            drive::SendMouse(tree, QEvent::MouseButtonRelease, QPoint(x, y), Qt::LeftButton, Qt::NoButton);
            return drive::Result::Ok(what);
        }
        const QPoint centre(tree->width() / 2, tree->height() / 2);
        // 120 is one wheel notch in Qt, and a positive value scrolls up: a row above the view (y
        // below 0) needs that, one below it needs -120.
        QWheelEvent wheel(QPointF(centre), tree->mapToGlobal(QPointF(centre)), QPoint(), QPoint(0, y < 0 ? 120 : -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(tree, &wheel);
    }
    return drive::Result::Fail("the row could not be scrolled into view");
}

VOREL_DRIVER_STEP("search", "search <text> [case] [word] [comments]", [](drive::Context& ctx, const QStringList& args) {
    if (args.isEmpty())
        return drive::Result::Fail("expected a text");
    CBrxEdt_NavSearchingView* pane = SearchPane(ctx);
    CNormalSearchDlg* form = pane ? pane->GetForm() : nullptr;
    if (!form || !pane->isVisible())
        return drive::Result::Fail("the search pane is not shown (click-button 33102)");
    const QStringList options = args.mid(1);
    // All options are checked before the form is touched, so a misspelled one leaves the user's
    // fields as they were.
    for (const QString& o : options)
        if (o != "case" && o != "word" && o != "comments")
            return drive::Result::Fail("unknown option " + o);
    form->SetDlgItemText(IDC_NORMAL_SEARCH_TEXT, args[0]);
    form->CheckDlgButton(IDC_NORMAL_SEARCH_MATCH_CASE, options.contains("case") ? BST_CHECKED : BST_UNCHECKED);
    form->CheckDlgButton(IDC_NORMAL_SEARCH_WHOLE_WORD, options.contains("word") ? BST_CHECKED : BST_UNCHECKED);
    form->CheckDlgButton(IDC_NORMAL_SEARCH_COMMENTS, options.contains("comments") ? BST_CHECKED : BST_UNCHECKED);
    form->OnSearch();
    return drive::Result::Ok();
});

VOREL_DRIVER_STEP("wait-search", "wait-search", [](drive::Context& ctx, const QStringList&) {
    if (CAdvSearchResultPage* page = AdvancedResults(ctx)) {
        if (!page->IsRunning())
            return drive::Result::Ok(page->GetCountLine());
        return drive::WaitFor(ctx, "the advanced search did not end");
    }
    QString why;
    CBrxEdt_FindResultView* results = Results(ctx, &why);
    if (!results)
        return drive::Result::Fail(why);
    // SearchPane can be used here without a null test because Results has just succeeded through
    // the same lookup.
    if (!results->IsSearching())
        return drive::Result::Ok(
            QStringLiteral("%1 row(s): %2").arg(results->GetRowCount()).arg(SearchPane(ctx)->GetStatus()->GetText()));
    return drive::WaitFor(ctx, "the search did not end");
});

VOREL_DRIVER_STEP("expect-results", "expect-results <n>", [](drive::Context& ctx, const QStringList& args) {
    unsigned n = 0;
    if (args.size() != 1 || !drive::ParseUInt(args[0], &n))
        return drive::Result::Fail("expected a number of rows");
    if (CAdvSearchResultPage* page = AdvancedResults(ctx)) {
        // A collapsed document counts as one row however many hits it has, so expanding it changes
        // the number to expect.
        const size_t rows = TreeRows(page->GetTree()).size();
        return rows == n ? drive::Result::Ok() : drive::Result::Fail(QStringLiteral("%1 row(s)").arg(rows));
    }
    QString why;
    CBrxEdt_FindResultView* results = Results(ctx, &why);
    if (!results)
        return drive::Result::Fail(why);
    if (results->GetRowCount() != int(n))
        return drive::Result::Fail(QStringLiteral("%1 row(s)").arg(results->GetRowCount()));
    return drive::Result::Ok();
});

VOREL_DRIVER_STEP("result-click", "result-click <n>", [](drive::Context& ctx, const QStringList& args) {
    unsigned n = 0;
    if (args.size() != 1 || !drive::ParseUInt(args[0], &n) || n < 1)
        return drive::Result::Fail("expected a 1-based row number");
    if (CAdvSearchResultPage* page = AdvancedResults(ctx))
        return ClickTreeRow(page->GetTree(), int(n));
    QString why;
    CBrxEdt_FindResultView* results = Results(ctx, &why);
    if (!results)
        return drive::Result::Fail(why);
    if (int(n) > results->GetRowCount())
        return drive::Result::Fail(QStringLiteral("only %1 row(s)").arg(results->GetRowCount()));
    const FindResultRow& row = results->GetRow(int(n) - 1);
    // Rows below the visible part are scrolled to with the wheel, as a user would.
    for (int guard = 0; guard < 1000; ++guard) {
        const QPoint centre(results->width() / 2, results->height() / 2);
        // The row's place is found by probing the middle column every 4 pixels from the top, and
        // the first y that RowAt assigns to the row is clicked. A row covering y 50 to 69 is hit
        // at 52.
        for (int y = 0; y < results->height(); y += 4)
            if (results->RowAt(CPoint(centre.x(), y)) == int(n) - 1) {
                drive::SendMouse(results, QEvent::MouseButtonPress, QPoint(centre.x(), y), Qt::LeftButton,
                                 Qt::LeftButton);
                drive::SendMouse(results, QEvent::MouseButtonRelease, QPoint(centre.x(), y), Qt::LeftButton,
                                 Qt::NoButton);
                return drive::Result::Ok(QStringLiteral("page %1: %2").arg(row.page + 1).arg(row.text));
            }
        QWheelEvent wheel(QPointF(centre), results->mapToGlobal(QPointF(centre)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(results, &wheel);
    }
    return drive::Result::Fail("the row could not be scrolled into view");
});

} // namespace
