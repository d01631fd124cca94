// wait-settled: waits until the work the window thread runs for the last command has ended: no
// modal loop still runs or is being left (a dialog's OK handled, its loop not yet returned), no
// modal window is up (a message box, or the progress window of a stamping, removal, split or save
// that lets messages through while it works, so that the steps after it run in the middle of it),
// no shown comments pane is still filling its list slice by slice; then the update-UI pass runs.
// A run whose progress window moves on is not taken for a hang, however long its pages take.
// Work on other threads has its own waits (wait-rendered, wait-thumbnails, wait-find, ...).
#include "app/VorelPDFApp.h"
#include "navpanes/comments/NavAnnotListView.h"
#include "tests/driver/DriverStep.h"
#include "ui/ProgressWnd.h"

#include <QApplication>
#include <QThread>

namespace {

// The event loop the program runs when nothing else does: the application's own.
constexpr int kMainLoopLevel = 1;

// What the shown progress window says of its run (title and position), empty when none is up.
QString ProgressShown()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* progress = qobject_cast<CBrxEdtProgressWnd*>(w); progress && progress->isVisible())
            return progress->windowTitle() + QLatin1Char('/') + QString::number(progress->GetPos());
    return {};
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
