// wait-settled: waits until the work the window thread runs for the last command has ended: no
// modal loop still runs or is being left (a dialog's OK handled, its loop not yet returned), no
// modal window is up (a message box, or the progress window of a stamping, removal, split or save
// that lets messages through while it works, so that the steps after it run in the middle of it),
// no shown comments pane is still filling its list slice by slice; then the update-UI pass runs.
// A run whose progress window moves on is not taken for a hang, however long its pages take.
// Work on other threads has its own waits (wait-rendered, wait-thumbnails, wait-find, ...).
// wait-progress <position>: waits until the shown progress window's run has reached that position
// (a run of pages: that many pages done), so that a key sent next comes in the middle of the run.
#include "app/VorelPDFApp.h"
#include "navpanes/comments/NavAnnotListView.h"
#include "tests/driver/DriverStep.h"
#include "ui/ProgressWnd.h"

#include <QApplication>
#include <QThread>

namespace {

// The event loop the program runs when nothing else does: the application's own.
constexpr int kMainLoopLevel = 1;

CBrxEdtProgressWnd* ShownProgressWnd()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* progress = qobject_cast<CBrxEdtProgressWnd*>(w); progress && progress->isVisible())
            return progress;
    return nullptr;
}

// What the shown progress window says of its run (title and position), empty when none is up.
QString ProgressShown()
{
    const CBrxEdtProgressWnd* progress = ShownProgressWnd();
    return progress ? progress->windowTitle() + QLatin1Char('/') + QString::number(progress->GetPos()) : QString();
}

bool PaneFilling()
{
    for (QWidget* w : QApplication::allWidgets())
        if (auto* comments = qobject_cast<CBrxEdt_NavAnnotListView*>(w); comments && comments->isVisible())
            if (comments->IsBuilding())
                return true;
    return false;
}

} // namespace

VOREL_DRIVER_STEP("wait-settled", "wait-settled", [](drive::Context& ctx, const QStringList& args) {
    if (!args.isEmpty())
        return drive::Result::Fail("wait-settled takes no arguments");
    const QString progress = ProgressShown();
    ctx.NoteProgress(progress);
    if (!progress.isEmpty())
        return drive::WaitFor(ctx,
                              QStringLiteral("the run under the progress window \"%1\" did not end").arg(progress));
    if (QWidget* modal = QApplication::activeModalWidget())
        return drive::WaitFor(
            ctx,
            QStringLiteral("a modal window is still up (%1)").arg(QLatin1String(modal->metaObject()->className())));
    if (const int loops = QThread::currentThread()->loopLevel(); loops > kMainLoopLevel)
        return drive::WaitFor(ctx, QStringLiteral("a modal loop still runs (%1 event loops)").arg(loops));
    if (PaneFilling())
        return drive::WaitFor(ctx, "the comments pane is still filling its list");
    ctx.app->RunIdleUpdate();
    return drive::Result::Ok(ctx.turn ? QStringLiteral("after %1 check(s)").arg(ctx.turn + 1) : QString());
});

VOREL_DRIVER_STEP("wait-progress", "wait-progress <position>", [](drive::Context& ctx, const QStringList& args) {
    unsigned position = 0;
    if (args.size() != 1 || !drive::ParseUInt(args[0], &position))
        return drive::Result::Fail("expected a position");
    const CBrxEdtProgressWnd* progress = ShownProgressWnd();
    if (!progress)
        return drive::Result::Fail("no progress window is up");
    ctx.NoteProgress(ProgressShown());
    if (progress->GetPos() < int(position))
        return drive::WaitFor(ctx, QStringLiteral("the run is at %1").arg(progress->GetPos()));
    return drive::Result::Ok(QStringLiteral("at %1").arg(progress->GetPos()));
});
