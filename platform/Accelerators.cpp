/*
 * Turns each readable table entry into a QShortcut child of the window that sends WM_COMMAND when
 * its key is pressed. The shared object name marks these children, so a later install finds and
 * deletes them first.
 */
#include "platform/Accelerators.h"

#include "platform/Resources.h"
#include "platform/Wnd.h"

#include <QKeySequence>
#include <QPointer>
#include <QShortcut>

int LoadAccelerators(CWnd* wnd) { return InstallAccelerators(wnd, LoadAcceleratorTable()); }

int InstallAccelerators(CWnd* wnd, const std::vector<AcceleratorEntry>& table)
{
    if (!wnd)
        return 0;
    const QString tag = QStringLiteral("vorel-accelerator");
    for (QShortcut* old : wnd->findChildren<QShortcut*>(tag, Qt::FindDirectChildrenOnly))
        delete old;
    int count = 0;
    for (const AcceleratorEntry& e : table) {
        const QKeySequence seq(e.key, QKeySequence::PortableText);
        if (seq.isEmpty() || seq[0].key() == Qt::Key_unknown) {
            qWarning("accelerator %u: cannot read key \"%s\"", e.id, qPrintable(e.key));
            continue;
        }
        auto* sc = new QShortcut(seq, wnd);
        sc->setObjectName(tag);
        sc->setContext(Qt::WindowShortcut);
        // Copied because `e` refers into the table, which may be gone when the key is pressed.
        const UINT id = e.id;
        QPointer<CWnd> target(wnd);
        // The 1 in the high word marks an accelerator as the source, as in Win32.
        QObject::connect(sc, &QShortcut::activated, wnd, [target, id] {
            if (target)
                target->SendMessage(WM_COMMAND, MAKEWPARAM(int(id), 1), 0);
        });
        ++count;
    }
    return count;
}
